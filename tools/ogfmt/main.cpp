// ogfmt: reads ".og" files with the game's own reader (DIR, INCLUDE, IF and
// TYPE resolved) and writes the resulting trees with the game's writer.
//
//   ogfmt [-t RECORD_TYPE]... FILE.og...
//
// Each file is read into a scope of its own; its top-level variables are
// written to standard output in file order. The reader's errors and warnings
// go to standard error. Exit status 0 when every file read cleanly, 1 when
// the reader reported an error, 2 on bad usage.
//
// The game registers its record types (SHOT, SCENE, ...) in the code that
// reads them; ogfmt registers as a record type every name given with -t and
// every name that stands where a declaration's type stands in the file or in
// the files it includes (a name followed by a name and "{" or "=", or by "{").
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/parser.h"
#include "tools/ogfmt/ogfmt_types.h"

static bool sbProgrammerErrors = false;

static int ogfmt_log_callback(const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (strncmp(format, "Programmer error!", 17) == 0 || strncmp(format, "Programmer assert!", 18) == 0) {
        sbProgrammerErrors = true;
    }
    size_t length = strlen(text);
    fputs(text, stderr);
    if (length == 0 || text[length - 1] != '\n') fputc('\n', stderr);
    return 0;
}

static void write_var(ParserVar* p_var)
{
    int32_t size = parser_var_write_size(p_var);
    if (size <= 0) return;
    char* p_text = (char*)MEM_ALLOC_ARRAY((size_t)size);
    if (p_text == nullptr) {
        fprintf(stderr, "ogfmt: out of memory writing %s\n", p_var->mName);
        sbProgrammerErrors = true;
        return;
    }
    int32_t written = parser_var_write(p_text, p_var);
    fwrite(p_text, 1, (size_t)written, stdout);
    MEM_FREE(p_text);
}

// Reads one file and writes its tree; true when it read cleanly. The reader
// takes every path as relative, so an absolute one is read from "/".
static bool format_file(const char* p_given_path, const std::vector<std::string>& record_types)
{
    const char* p_path = p_given_path;
    char previous_dir[4096];
    bool b_moved = false;
    if (p_path[0] == '/') {
        if (getcwd(previous_dir, sizeof previous_dir) == nullptr || chdir("/") != 0) {
            fprintf(stderr, "ogfmt: cannot read %s from the root folder\n", p_given_path);
            return false;
        }
        b_moved = true;
        while (*p_path == '/') p_path++;
    }

    parser_scope_push();
    for (const std::string& name : record_types) parser_type_register_list(name.c_str());
    std::set<std::string> found;
    ogfmt_find_record_types(p_path, &found);
    for (const std::string& name : found) parser_type_register_list(name.c_str());

    parser_error_count_reset();
    sbProgrammerErrors = false;
    parser_parse_file(p_path);
    bool b_clean = parser_error_count() == 0 && !sbProgrammerErrors;

    std::vector<ParserVar*> vars;
    for (ParserVar* p_var = parser_scope_current()->mpVars; p_var != nullptr; p_var = p_var->mpNext) {
        vars.push_back(p_var);
    }
    for (size_t i = vars.size(); i > 0; i--) write_var(vars[i - 1]);
    parser_scope_pop();
    if (b_moved && chdir(previous_dir) != 0) {
        fprintf(stderr, "ogfmt: cannot return to %s\n", previous_dir);
        return false;
    }
    return b_clean && !sbProgrammerErrors;
}

static void usage(FILE* p_out)
{
    fprintf(p_out, "usage: ogfmt [-t RECORD_TYPE]... FILE.og...\n");
}

int main(int argc, char** argv)
{
    lib_debug_set_callback(ogfmt_log_callback);
    std::vector<std::string> record_types;
    std::vector<const char*> files;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "-t") == 0) {
            if (i + 1 >= argc) {
                usage(stderr);
                return 2;
            }
            record_types.push_back(argv[++i]);
        } else if (strcmp(argv[i], "-h") == 0 || strcmp(argv[i], "--help") == 0) {
            usage(stdout);
            return 0;
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.empty()) {
        usage(stderr);
        return 2;
    }
    bool b_clean = true;
    for (const char* p_file : files) {
        if (!format_file(p_file, record_types)) b_clean = false;
    }
    fflush(stdout);
    return b_clean ? 0 : 1;
}
