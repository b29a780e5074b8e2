// The one translation unit that compiles the glTF reader and writer.
#define TINYGLTF_IMPLEMENTATION
#include "platform/engine/gltf_model.h"
