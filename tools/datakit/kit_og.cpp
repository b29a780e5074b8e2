// The data kit's ".og" files.
#include "tools/datakit/kit_og.h"

#include <cstdio>
#include <vector>

#include "foundation/vec4.h"

// Builds a tree of parser variables one member at a time, then turns the root into text for
// datakit_write_file. Each member helper goes through kit_og_add, which takes over the new
// variable, so a null parent can pass down a chain of calls without checks by the caller. A null
// root is reported only at the end, by kit_og_write_file.
void kit_og_begin(void) { parser_scope_push(); }

void kit_og_end(void) { parser_scope_pop(); }

ParserVar* kit_og_record(const char* p_type, const char* p_name)
{
    ParserType* p_list_type = parser_type_register_list(p_type);
    return p_list_type != nullptr ? parser_var_create(p_list_type, p_name) : nullptr;
}

static void kit_og_add(ParserVar* p_parent, ParserVar* p_member)
{
    // A member without a parent is destroyed here because nothing else would own it. A member that
    // could not be created is left out, and the parent stays as it was.
    if (p_parent == nullptr || p_member == nullptr) {
        if (p_member != nullptr) parser_var_destroy(p_member);
        return;
    }
    parser_var_add_member(p_parent, p_member);
}

ParserVar* kit_og_child(ParserVar* p_parent, const char* p_type, const char* p_name)
{
    ParserVar* p_var = kit_og_record(p_type, p_name);
    kit_og_add(p_parent, p_var);
    // With a null parent, kit_og_add has already destroyed p_var, so returning it would hand out a
    // dangling pointer.
    return p_parent != nullptr ? p_var : nullptr;
}

void kit_og_string(ParserVar* p_parent, const char* p_name, const char* p_value)
{
    kit_og_add(p_parent, parser_var_create_string(p_name, p_value));
}

void kit_og_int(ParserVar* p_parent, const char* p_name, int value)
{
    kit_og_add(p_parent, parser_var_create_int(p_name, value));
}

void kit_og_float(ParserVar* p_parent, const char* p_name, float value)
{
    kit_og_add(p_parent, parser_var_create_float(p_name, value));
}

void kit_og_vector(ParserVar* p_parent, const char* p_name, float x, float y, float z)
{
    Vec4 v = { x, y, z, 1.f };
    kit_og_add(p_parent, parser_var_create_vector(p_name, &v));
}

bool kit_og_write_file(DatakitContext* p_ctx, const char* p_relative, ParserVar* p_root)
{
    if (p_root == nullptr) {
        fprintf(stderr, "datakit: no record for %s\n", p_relative);
        return false;
    }
    int32_t size = parser_var_write_size(p_root);
    // One byte more than the measured text, so the buffer has real storage even at size 0.
    std::vector<char> text((size_t)(size > 0 ? size : 0) + 1);
    int32_t written = size >= 0 ? parser_var_write(text.data(), p_root) : -1;
    // Destroyed after the last use of the tree but before the length check, so both outcomes below
    // have released it.
    parser_var_destroy(p_root);
    if (written != size) {
        fprintf(stderr, "datakit: %s: the writer gave %d characters, not %d\n", p_relative, written, size);
        return false;
    }
    return datakit_write_file(p_ctx, p_relative, text.data(), (size_t)written);
}
