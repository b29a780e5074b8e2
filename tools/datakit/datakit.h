// The data kit: writes the game's default "data/" tree. Each generator is a
// function in its own source file of this folder, registered by name with
// DATAKIT_GENERATOR; the program runs them in name order. Generators write
// through the context's paths (relative to the data root, without "data/")
// and the shared writers of this folder, and must give the same bytes on
// every run.
#pragma once

#include <cstddef>
#include <string>

struct DatakitContext {
    std::string mOutDir;  // the data root being written
    int mFilesWritten;
};

typedef bool (*DatakitGeneratorFn)(DatakitContext* p_ctx);

// Registers a generator; returns true so that it can initialise a static.
bool datakit_register_generator(const char* p_name, DatakitGeneratorFn fn);

#define DATAKIT_GENERATOR(name, fn) \
    static const bool sDatakitRegistered_##name = datakit_register_generator(#name, fn)

struct DatakitGenerator {
    const char* mpName;
    DatakitGeneratorFn mpFn;
};

// The registered generators in name order; `*p_count` of them.
const DatakitGenerator* datakit_get_generators(int* p_count);

// The full path of a file under the data root ("models/tables/x.png"), with
// every folder on the way created. Empty when a folder cannot be made
// (reported on stderr).
std::string datakit_output_path(DatakitContext* p_ctx, const char* p_relative);

// Writes bytes to a file under the data root; false (reported on stderr)
// when it cannot. Counts the file.
bool datakit_write_file(DatakitContext* p_ctx, const char* p_relative, const void* p_data, size_t size);
