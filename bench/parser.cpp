// Reading and writing a large ".og" file of generated records, next to
// nlohmann::json reading a JSON file of the same records in the same run.
// Throughput is reported as bytes per second of each format's own text.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/parser.h"

namespace {

// Builds one set of records on first use, as a parser tree and as JSON, and keeps both as text in
// memory and as files in a temporary folder. The benchmarks then read or write that same data
// through either library, calling files() before their timed loops so that generation is not
// measured. Each .og parse runs in a pushed parser scope with the record types registered anew,
// and popping the scope ends it.
const int kRecords = 20000;

struct Files {
    // The one instance is a function static, so the folder is removed when the program exits
    // normally. An empty mDir means no folder was made.
    ~Files()
    {
        if (!mDir.empty()) std::filesystem::remove_all(mDir);
    }
    std::string mDir;
    std::string mOgPath;  // relative to mDir, as the reader takes it
    std::string mJsonPath;
    std::string mOgText;
    std::string mJsonText;
};

// Called after each parser_scope_push here, before any type is looked up or text is parsed.
void register_types(void)
{
    parser_type_register_list("RECORDS");
    parser_type_register_list("RECORD");
    parser_type_register_list("SHOT");
}

// The records: an id, a score, a position, a name and a nested shot.
const Files& files(void)
{
    static Files sFiles;
    // Non-empty text marks the data as built, so later calls return the same files and strings.
    if (!sFiles.mOgText.empty()) return sFiles;

    // mkdtemp writes the final name over the X characters, so this must be a writable array.
    char dir_template[] = "/tmp/bench_parser_XXXXXX";
    sFiles.mDir = mkdtemp(dir_template);
    // Changes the folder of the whole process; the relative file names used by both readers depend
    // on it.
    if (chdir(sFiles.mDir.c_str()) != 0) abort();
    sFiles.mOgPath = "records.og";
    sFiles.mJsonPath = "records.json";

    lib_debug_set_callback(nullptr);
    parser_scope_push();
    register_types();
    ParserVar* p_root = parser_var_create(parser_type_find("RECORDS"), "All");
    nlohmann::json json_records = nlohmann::json::array();
    // Built back to front: each record goes in front of the members.
    std::vector<nlohmann::json> json_list((size_t)kRecords);
    for (int i = kRecords - 1; i >= 0; i--) {
        std::string name = "r" + std::to_string(i);
        // Spreads the digits without repeating a name, as 7919 shares no factor with 100000:
        // record 1 gets player7919 and record 20 gets player58380. The largest product, 19999 *
        // 7919, still fits an int.
        std::string player = "player" + std::to_string(i * 7919 % 100000);
        float score = (float)(i % 1000) * 0.25f;
        Vec4 pos = {(float)(i % 13) * 0.5f, (float)(i % 7) * -1.25f, (float)(i % 5) + 0.125f, 1.0f};
        int count = i % 8;
        float speed = 1.5f + (float)(i % 50) * 0.01f;

        ParserVar* p_record = parser_var_create(parser_type_find("RECORD"), name.c_str());
        parser_var_add_member(p_record, parser_var_create_int("Id", i));
        parser_var_add_member(p_record, parser_var_create_float("Score", score));
        parser_var_add_member(p_record, parser_var_create_vector("Pos", &pos));
        parser_var_add_member(p_record, parser_var_create_string("Name", player.c_str()));
        ParserVar* p_shot = parser_var_create(parser_type_find("SHOT"), "Shot");
        parser_var_add_member(p_shot, parser_var_create_int("Count", count));
        parser_var_add_member(p_shot, parser_var_create_float("Speed", speed));
        parser_var_add_member(p_record, p_shot);
        parser_var_list_push(&p_root->mpList, p_record);

        // Storing by index gives the JSON array the same order as the list, although the loop runs
        // backwards. Pairs that start with a string become object members, while the three numbers
        // of Pos become an array. "name" and "Name" are separate keys, since case counts.
        json_list[(size_t)i] = nlohmann::json({{"name", name},
                                {"Id", i},
                                {"Score", score},
                                {"Pos", {pos.mX, pos.mY, pos.mZ}},
                                {"Name", player},
                                {"Shot", {{"Count", count}, {"Speed", speed}}}});
    }
    for (nlohmann::json& record : json_list) json_records.push_back(std::move(record));
    // The size is asked for first because parser_var_write fills a buffer the caller provides.
    // Both calls need the tree, so it is destroyed only after them.
    int32_t size = parser_var_write_size(p_root);
    sFiles.mOgText.resize((size_t)size);
    parser_var_write(&sFiles.mOgText[0], p_root);
    parser_var_destroy(p_root);
    parser_scope_pop();
    nlohmann::json json_root = {{"All", json_records}};
    sFiles.mJsonText = json_root.dump(4);

    // Each temporary stream closes at the end of its statement, so the data is flushed before a
    // benchmark opens the file.
    std::ofstream(sFiles.mOgPath, std::ios::binary) << sFiles.mOgText;
    std::ofstream(sFiles.mJsonPath, std::ios::binary) << sFiles.mJsonText;
    return sFiles;
}

// One read of the whole file, as the .og reader does.
std::string read_whole(const std::string& path)
{
    std::string text;
    FILE* p_file = fopen(path.c_str(), "rb");
    if (p_file == nullptr) return text;
    fseek(p_file, 0, SEEK_END);
    long size = ftell(p_file);
    fseek(p_file, 0, SEEK_SET);
    // ftell gives -1 on failure, which is treated as an empty file. The second resize cuts the
    // text to what was really read. Empty text makes nlohmann::json::parse throw.
    text.resize(size > 0 ? (size_t)size : 0);
    size_t got = fread(&text[0], 1, text.size(), p_file);
    text.resize(got);
    fclose(p_file);
    return text;
}

void BM_OgReadFile(benchmark::State& state)
{
    const Files& f = files();
    for (auto _ : state) {
        // Setting up and popping the scope are timed with the parse, as the JSON benchmarks time
        // the destruction of their root.
        parser_scope_push();
        register_types();
        parser_parse_file(f.mOgPath.c_str());
        benchmark::DoNotOptimize(parser_scope_current()->mpVars);
        parser_scope_pop();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.mOgText.size());
}
BENCHMARK(BM_OgReadFile)->Unit(benchmark::kMillisecond);

void BM_JsonReadFile(benchmark::State& state)
{
    const Files& f = files();
    for (auto _ : state) {
        // Reading the file is inside the timing, to match the .og reader, which is given a path.
        nlohmann::json root = nlohmann::json::parse(read_whole(f.mJsonPath));
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.mJsonText.size());
}
BENCHMARK(BM_JsonReadFile)->Unit(benchmark::kMillisecond);

void BM_OgReadBuffer(benchmark::State& state)
{
    const Files& f = files();
    for (auto _ : state) {
        parser_scope_push();
        register_types();
        // The text is already in memory, so the gap to BM_OgReadFile shows what going through the
        // file costs.
        parser_parse_buffer("records.og", f.mOgText.data(), (int32_t)f.mOgText.size());
        benchmark::DoNotOptimize(parser_scope_current()->mpVars);
        parser_scope_pop();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.mOgText.size());
}
BENCHMARK(BM_OgReadBuffer)->Unit(benchmark::kMillisecond);

void BM_JsonParseBuffer(benchmark::State& state)
{
    const Files& f = files();
    for (auto _ : state) {
        nlohmann::json root = nlohmann::json::parse(f.mJsonText);
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.mJsonText.size());
}
BENCHMARK(BM_JsonParseBuffer)->Unit(benchmark::kMillisecond);

// Both readers in turn within each iteration, each timed on its own, so the
// ratio compares them under the same machine load.
void BM_ReadSideBySide(benchmark::State& state)
{
    const Files& f = files();
    double og_seconds = 0.0;
    double json_seconds = 0.0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        parser_scope_push();
        register_types();
        parser_parse_file(f.mOgPath.c_str());
        benchmark::DoNotOptimize(parser_scope_current()->mpVars);
        parser_scope_pop();
        auto t1 = std::chrono::steady_clock::now();
        {
            // The inner block destroys root before t2 is taken, so its release is charged to JSON
            // just as the scope's pop is charged to the .og reader.
            nlohmann::json root = nlohmann::json::parse(read_whole(f.mJsonPath));
            benchmark::DoNotOptimize(root);
        }
        auto t2 = std::chrono::steady_clock::now();
        og_seconds += std::chrono::duration<double>(t1 - t0).count();
        json_seconds += std::chrono::duration<double>(t2 - t1).count();
    }
    double iterations = (double)state.iterations();
    // Each rate uses its own format's text size, so the ratio compares bytes, not records. If 10
    // MB of .og took 0.1 s and 20 MB of JSON 0.16 s, the rates would be 100 and 125 MB/s and the
    // ratio 0.8, though the .og records were done sooner.
    double og_rate = iterations * (double)f.mOgText.size() / og_seconds;
    double json_rate = iterations * (double)f.mJsonText.size() / json_seconds;
    state.counters["og_MB_per_s"] = og_rate / 1e6;
    state.counters["json_MB_per_s"] = json_rate / 1e6;
    state.counters["og_over_json"] = og_rate / json_rate;
}
BENCHMARK(BM_ReadSideBySide)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_OgWrite(benchmark::State& state)
{
    const Files& f = files();
    parser_scope_push();
    register_types();
    parser_parse_buffer("records.og", f.mOgText.data(), (int32_t)f.mOgText.size());
    // The text has one top-level variable, the list "All", so the first entry is the whole tree.
    // It is taken from the scope, which must stay pushed until the loop is over.
    ParserVar* p_root = parser_scope_current()->mpVars;
    int64_t bytes = 0;
    for (auto _ : state) {
        // Sizing, allocating and releasing are timed along with the writing, as dump also has to
        // build and free its string.
        int32_t size = parser_var_write_size(p_root);
        char* p_text = (char*)MEM_ALLOC_ARRAY((size_t)size);
        bytes += parser_var_write(p_text, p_root);
        benchmark::DoNotOptimize(p_text);
        MEM_FREE(p_text);
    }
    parser_scope_pop();
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_OgWrite)->Unit(benchmark::kMillisecond);

void BM_JsonWrite(benchmark::State& state)
{
    const Files& f = files();
    nlohmann::json root = nlohmann::json::parse(f.mJsonText);
    int64_t bytes = 0;
    for (auto _ : state) {
        // The indent of 4 matches the one used for mJsonText, so the output has the same layout as
        // the text the readers parse.
        std::string text = root.dump(4);
        bytes += (int64_t)text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_JsonWrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
