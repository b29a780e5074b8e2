/*
 * Parses glTF bytes held in memory into a tinygltf model without reading other files. gltf_parse
 * checks the leading bytes with gltf_is_gltf, has gltf_seal put the refusing callbacks into a
 * fresh loader, then runs the binary or the JSON reader. A model that needs an external buffer
 * therefore fails to parse.
 */
#include "platform/engine/gltf_io.h"

#include <cstring>

#include "platform/engine/gltf_model.h"

static bool gltf_no_image(tinygltf::Image*, const int, std::string*, std::string*, int, int,
                          const unsigned char*, int, void*)
{
    // Reporting success without storing pixels lets a model with embedded images still parse;
    // false would fail the load.
    return true;  // textures come from files named by the materials
}

static bool gltf_no_file_exists(const std::string&, void*) { return false; }
static std::string gltf_same_path(const std::string& path, void*) { return path; }
static bool gltf_no_read(std::vector<unsigned char>*, std::string* p_err, const std::string& path, void*)
{
    if (p_err) *p_err += "outside file refused: " + path + "\n";
    return false;
}
static bool gltf_no_write(std::string*, const std::string&, const std::vector<unsigned char>&, void*)
{
    return false;
}

static void gltf_seal(tinygltf::TinyGLTF* p_loader)
{
    p_loader->SetImageLoader(gltf_no_image, nullptr);
    tinygltf::FsCallbacks fs = { gltf_no_file_exists, gltf_same_path, gltf_no_read, gltf_no_write, nullptr };
    p_loader->SetFsCallbacks(fs);
}

bool gltf_is_gltf(const unsigned char* p_data, size_t size)
{
    if (p_data == nullptr || size < 4) return false;
    if (memcmp(p_data, "glTF", 4) == 0) return true;
    // JSON may start after blanks: a newline, a space and "{}" stop at i = 2 and pass, while four
    // spaces run to i = 4 and fail.
    size_t i = 0;
    while (i < size && (p_data[i] == ' ' || p_data[i] == '\n' || p_data[i] == '\r' || p_data[i] == '\t')) i++;
    return i < size && p_data[i] == '{';
}

bool gltf_parse(const unsigned char* p_data, size_t size, tinygltf::Model* p_model, std::string* p_error)
{
    std::string err, warn;
    // The length is handed to tinygltf as a 32-bit number, so larger sizes are turned away before
    // the casts.
    if (!gltf_is_gltf(p_data, size) || size > 0x7fffffffu) {
        if (p_error) *p_error = "not a glTF file";
        return false;
    }
    tinygltf::TinyGLTF loader;
    gltf_seal(&loader);
    bool b_ok;
    try {
        if (memcmp(p_data, "glTF", 4) == 0)
            b_ok = loader.LoadBinaryFromMemory(p_model, &err, &warn, p_data, (unsigned)size, "");
        else
            b_ok = loader.LoadASCIIFromString(p_model, &err, &warn, (const char*)p_data, (unsigned)size, "");
    } catch (const std::exception& e) {
        err = e.what();
        b_ok = false;
    }
    if (!b_ok && p_error) *p_error = err.empty() ? "damaged glTF file" : err;
    return b_ok;
}
