// The shape runtime's shape: a node tree, objects with their meshes (material
// groups of triangle lists or strips; skinned meshes with bones and weights),
// a material list, animation sequences and a bounding radius.
//
// Shapes are read from glTF 2.0 (binary, or the JSON form with its buffers
// inside), recognised by content whatever the file's extension. Conventions:
// - nodes: those of the default scene, parents first; more than
//   TS_SHAPE_NODES_MAX refuses the shape;
// - a node with a mesh is an object of one mesh; a mesh with a skin is drawn
//   skinned in shape space;
// - a material is named after its texture file (else the name of its base
//   colour image); flags: wrap S/T from the texture's sampler (repeat when it
//   has none), translucent from alphaMode BLEND, alpha test from MASK, and
//   every bit of `extras.flags` (which also gives wrap bits to a material
//   without a texture);
// - a sequence's cyclic flag is `extras.cyclic`; its duration the last key
//   time (or `extras.duration`); tracks bind to nodes by name when imported
//   from another file;
// - files name no outside files: external buffers and images are refused.
#pragma once

#include <cstddef>

// The most nodes a shape may have.
enum { TS_SHAPE_NODES_MAX = 128 };

#include "foundation/mat4.h"
#include "platform/engine/ts_math.h"

struct TSMaterialList;
struct ResStream;

enum {
    TS_NODE_NAME_SIZE = 64,
    TS_SEQUENCE_NAME_SIZE = 32,  // 31 characters and the end
    TS_MAX_WEIGHTS_PER_VERTEX_SHADER = 4
};

enum TSTrackPath { TS_TRACK_ROTATION = 0, TS_TRACK_TRANSLATION = 1, TS_TRACK_SCALE = 2 };
enum TSTrackInterp { TS_INTERP_LINEAR = 0, TS_INTERP_STEP = 1 };

struct TSNode {
    char mName[TS_NODE_NAME_SIZE];
    int mParent;  // -1 for a root; always lower than the node's own index
    TSQuat mDefaultRot;
    float mDefaultTrans[3];
    float mDefaultScale[3];
};

struct TSMeshGroup {
    int mMaterial;       // index into the material list
    unsigned mDrawType;  // GL_TRIANGLES or GL_TRIANGLE_STRIP
    int mStart;          // first index
    int mCount;          // index count
};

struct TSMesh {
    char mName[TS_NODE_NAME_SIZE];
    int mVertCount;
    float* mpVerts;    // 3 each (initial vertices for skinned meshes)
    float* mpNormals;  // 3 each
    float* mpUVs;      // 2 each
    int mIndexCount;
    unsigned* mpIndices;
    int mGroupCount;
    TSMeshGroup* mpGroups;
    int mPolyCount;    // triangles
    unsigned* mDisplayListIndices;  // one GL list per group, 0 until drawn

    // Skin (mbSkinned): bones, their nodes and initial (inverse bind)
    // transforms; weight entries grouped by vertex in vertex order.
    bool mbSkinned;
    int mBoneCount;
    int* mpBoneNodes;
    Mat4* mpInitialTransforms;
    int mWeightCount;
    int* mpWeightVertex;
    int* mpWeightBone;
    float* mpWeights;
    int* mpBonesPerVertex;
    bool mbCanUseShaderSkinning;
};

struct TSObject {
    char mName[TS_NODE_NAME_SIZE];
    int mNodeIndex;
    int mStartMesh;  // into the shape's mesh list
    int mMeshCount;
};

struct TSTrack {
    int mNode;
    int mPath;    // TSTrackPath
    int mInterp;  // TSTrackInterp
    int mKeyCount;
    float* mpTimes;
    float* mpValues;  // 4 per key for rotations, else 3
};

struct TSSequence {
    char mName[TS_SEQUENCE_NAME_SIZE];
    float mDuration;
    bool mbCyclic;
    int mTrackCount;
    TSTrack* mpTracks;
};

struct TSShape {
    char mName[512];  // the path it was read from
    char mDir[512];   // its directory, ending in '/', for material textures
    int mNodeCount;
    TSNode* mpNodes;
    int mObjectCount;
    TSObject* mpObjects;
    int mMeshCount;
    TSMesh* mpMeshes;
    TSMaterialList* mpMaterials;
    int mSequenceCount;
    int mSequenceCapacity;
    TSSequence* mpSequences;
    float mRadius;
    bool mbUniformScale;  // some node scales, all evenly
    bool mbAlignedScale;  // some node scales per axis
    int mInstanceCount;
};

// The statistics of the shape's detail measure: the mesh list counted once
// per object entry.
struct TSShapeStats {
    int mObjects, mMeshes, mVertices, mStrips, mTriangles, mBones, mWeights;
};

// Null (logged) when the bytes are not a usable glTF shape.
TSShape* ts_shape_read(const unsigned char* p_data, size_t size, const char* p_name);
TSShape* ts_shape_read_stream(ResStream* p_stream);
// Frees the shape, its materials (releasing their textures) and its display
// lists.
void ts_shape_free(TSShape* p_shape);
// True when the bytes begin like a glTF file (binary magic or JSON).
bool ts_shape_is_gltf(const unsigned char* p_data, size_t size);

int  ts_shape_find_node(const TSShape* p_shape, const char* p_name);
// Index of the sequence whose name equals the name cut to 31 characters,
// letter case ignored; -1 when none.
int  ts_shape_find_sequence(const TSShape* p_shape, const char* p_name);
// Adds the sequences of another glTF file, binding tracks to this shape's
// nodes by name (tracks of unknown nodes are dropped). Each is named
// `p_name` (cut to 31 characters) when given. Existing indices stay. Returns
// the number of sequences added (0 when the file is not usable).
int  ts_shape_import_sequences(TSShape* p_shape, ResStream* p_stream, const char* p_name);
int  ts_shape_import_sequences_memory(TSShape* p_shape, const unsigned char* p_data, size_t size,
                                      const char* p_file_name, const char* p_name);

// Samples one track at `time` (clamped to its keys) into p_out (4 or 3).
void ts_track_sample(const TSTrack* p_track, float time, float* p_out);
// The default-pose node transforms (shape space) into p_out[mNodeCount].
void ts_shape_default_transforms(const TSShape* p_shape, Mat4* p_out);

void ts_shape_get_stats(const TSShape* p_shape, TSShapeStats* p_stats);
// triangles + meshes + strips + objects + weights / 100 + bones + 1.
int  ts_shape_cost(const TSShapeStats* p_stats);

// Registers the ".dts" shape loader with the resource manager.
void ts_shape_register_loader(void);
