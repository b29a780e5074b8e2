// glTF parsing for the shape runtime and the tools: a sealed tinygltf set-up
// that decodes no images and reads no outside files (external buffers and
// images make the file unusable).
#pragma once

#include <cstddef>
#include <string>

namespace tinygltf { class Model; }

// Parses binary glTF, or the JSON form when the bytes begin with '{'.
bool gltf_parse(const unsigned char* p_data, size_t size, tinygltf::Model* p_model, std::string* p_error);
bool gltf_is_gltf(const unsigned char* p_data, size_t size);
