// libFuzzer target for the ".og" reader: each input is read as a file of the
// data folder (INCLUDE reaches a few small files made at start-up, one of
// them including itself), then every top-level tree is written, the written
// text read again, and the trees marked, reported and freed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/parser.h"
#include "tests/fuzz/fuzz_memfile.h"

namespace {

const int32_t kMaxInput = 1 << 20;
const int32_t kMaxWritten = 256 << 10;  // larger trees (alias expansions) are only measured

void put(const char* p_name, const char* p_text)
{
    FILE* p_file = fopen(p_name, "wb");
    if (p_file == nullptr) return;
    fputs(p_text, p_file);
    fclose(p_file);
}

void register_record_types(void)
{
    parser_type_register_list("SHOT");
    parser_type_register_list("SCENE");
    parser_type_register_list("OBJECT");
}

void write_and_reread(ParserVar* p_var)
{
    int32_t size = parser_var_write_size(p_var);
    if (size <= 0 || size > kMaxWritten) return;
    char* p_text = (char*)MEM_ALLOC_ARRAY((size_t)size);
    int32_t written = parser_var_write(p_text, p_var);
    if (written != size) abort();  // the size function must match the writer
    parser_scope_push();
    register_record_types();
    parser_parse_buffer("data/written.og", p_text, written);
    parser_scope_pop();
    MEM_FREE(p_text);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* p_argc, char*** p_argv)
{
    (void)p_argc;
    (void)p_argv;
    lib_debug_set_callback(nullptr);  // reports stay silent
    fuzz_enter_private_dir();  // removed again when the run ends
    mkdir("data", 0755);
    mkdir("data/sub", 0755);
    put("data/inc.og", "INT Included = 1;\nSHOT Part { INCLUDE = \"sub/leaf.og\"; }\n");
    put("data/sub/leaf.og", "DIR = \"../\";\nPATH Leaf = \"../x/leaf.png\";\nINCLUDE = \"self.og\";\n");
    put("data/self.og", "INT Self = 2;\nINCLUDE = \"self.og\";\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_data, size_t size)
{
    if (size == 0 || size > (size_t)kMaxInput) return 0;
    parser_scope_push();
    register_record_types();
    parser_parse_buffer("data/fuzz.og", (const char*)p_data, (int32_t)size);
    for (ParserVar* p_var = parser_scope_current()->mpVars; p_var != nullptr; p_var = p_var->mpNext) {
        write_and_reread(p_var);
        parser_var_report_unused(p_var);
        parser_var_set_used(p_var);
        if (p_var->mpType->mType == PARSER_TYPE_LIST) {
            char text[16];
            int32_t value = 0;
            parser_var_get_string(text, p_var, "Name");
            parser_var_get_int(&value, p_var, "Count");
        }
    }
    parser_scope_pop();
    return 0;
}
