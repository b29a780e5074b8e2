// Skinning on the processor: each vertex is the weighted sum of its bones'
// matrices (the bone node's current transform after its initial transform)
// applied to the initial vertex; normals likewise with the bone rotations.
#pragma once

struct TSShapeInstance;
struct TSMesh;

// Skins the mesh into the scratch buffers; the pointers receive them. False
// when memory ran out or the mesh is not skinned.
bool ts_skin_mesh(const TSShapeInstance* p_instance, const TSMesh* p_mesh, const float** pp_verts,
                  const float** pp_normals);
