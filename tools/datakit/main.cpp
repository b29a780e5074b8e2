// datakit OUTDIR [GENERATOR...]: writes the game's default data tree into
// OUTDIR (the game directory's "data"), by every registered generator or by
// the ones named. --list prints the generators.
#include <cstdio>
#include <cstring>

#include "tools/datakit/datakit.h"

// Checks the command line, then runs the chosen generators one after another on a shared
// DatakitContext and reports on each. All names are checked before the first generator runs, so a
// mistyped name stops the program before anything is generated. The exit code is 0 only if every
// generator that ran succeeded.
static void datakit_usage(FILE* p_out)
{
    fprintf(p_out, "usage: datakit OUTDIR [GENERATOR...]\n       datakit --list\n       datakit --help\n");
}

int main(int argc, char** argv)
{
    int count = 0;
    const DatakitGenerator* p_generators = datakit_get_generators(&count);
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        datakit_usage(stdout);
        return 0;
    }
    if (argc == 2 && strcmp(argv[1], "--list") == 0) {
        for (int ii = 0; ii < count; ii++) {
            printf("%s\n", p_generators[ii].mpName);
        }
        return 0;
    }
    // A leading dash is refused so that a mistyped option does not become the output folder.
    if (argc < 2 || argv[1][0] == '\0' || argv[1][0] == '-') {
        datakit_usage(stderr);
        return 1;
    }
    for (int aa = 2; aa < argc; aa++) {
        bool b_known = false;
        for (int ii = 0; ii < count; ii++) {
            b_known = b_known || strcmp(argv[aa], p_generators[ii].mpName) == 0;
        }
        if (!b_known) {
            fprintf(stderr, "datakit: no generator named %s\n", argv[aa]);
            return 1;
        }
    }

    DatakitContext ctx;
    ctx.mOutDir = argv[1];
    // "out//" becomes "out", while "/" alone is kept.
    while (ctx.mOutDir.size() > 1 && ctx.mOutDir.back() == '/') {
        ctx.mOutDir.pop_back();
    }
    ctx.mFilesWritten = 0;
    int failures = 0;
    for (int ii = 0; ii < count; ii++) {
        // No names means all generators. The outer loop follows the registered order, so "datakit
        // out b a b" runs a and b once each, in the order they are registered.
        bool b_wanted = argc == 2;
        for (int aa = 2; aa < argc; aa++) {
            b_wanted = b_wanted || strcmp(argv[aa], p_generators[ii].mpName) == 0;
        }
        if (!b_wanted) {
            continue;
        }
        // The counter runs on across generators, so the difference gives the files of this one.
        int before = ctx.mFilesWritten;
        bool b_ok = p_generators[ii].mpFn(&ctx);
        printf("datakit: %s: %s, %d files\n", p_generators[ii].mpName, b_ok ? "done" : "FAILED",
               ctx.mFilesWritten - before);
        // A failure is counted but does not stop the generators after it.
        failures += b_ok ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
