// gltfinfo FILE: prints what the shape runtime reads from a glTF file (any
// extension): nodes, objects and meshes, materials with their flags,
// sequences with durations and cyclic flags, the radius and the cost
// figures of the detail measure. Exit status 1 when the file is not usable.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/debug.h"
#include "platform/engine/ts_material_list.h"
#include "platform/engine/ts_shape.h"

// Loads the whole file into memory, has the shape runtime parse it, and prints the resulting
// structure from nodes down to costs. The output shows the runtime's own view of the shape, after
// its parsing, and not the raw glTF. Materials are reached through the list's accessor functions,
// the other parts through the shape's arrays and counts. Two small helpers turn flag bits and
// track paths into words. Diagnostics go to stderr, so stdout holds only the report.
static void gltfinfo_flag_names(unsigned flags, char* p_out, size_t size)
{
    struct FlagName { unsigned mBit; const char* mpName; };
    static const FlagName names[] = {
        { TS_MAT_S_WRAP, "wrap_s" }, { TS_MAT_T_WRAP, "wrap_t" }, { TS_MAT_TRANSLUCENT, "translucent" },
        { TS_MAT_ADDITIVE, "additive" }, { TS_MAT_SUBTRACTIVE, "subtractive" },
        { TS_MAT_SELF_ILLUMINATING, "self_illuminating" }, { TS_MAT_NEVER_ENV_MAP, "no_env_map" },
        { TS_MAT_AUX_ALPHA_TEST, "alpha_test" }, { TS_MAT_SPECULAR, "specular" },
    };
    // Flags of 0 leave this empty string as the result. While used is 0 no separator is written,
    // so the list has no leading space.
    p_out[0] = '\0';
    size_t used = 0;
    unsigned known = 0;
    for (const FlagName& n : names) {
        // Collected before the test, so that after the loop known holds every bit the table can
        // name, set or not.
        known |= n.mBit;
        if (!(flags & n.mBit)) continue;
        int w = snprintf(p_out + used, size - used, "%s%s", used ? " " : "", n.mpName);
        // snprintf returns the length it wanted to write, so reaching the space left means the
        // text was cut. Stopping here keeps used below size, without which size - used would wrap
        // to a huge value.
        if (w < 0 || (size_t)w >= size - used) return;
        used += (size_t)w;
    }
    // Set bits that the table lacks are shown together in hex instead of being dropped silently.
    if (flags & ~known) snprintf(p_out + used, size - used, "%sother(0x%x)", used ? " " : "", flags & ~known);
}

// The order of the names must match the numbering of mPath. A value outside 0..2 gives "?" instead
// of reading past the array.
static const char* gltfinfo_path_name(int path)
{
    static const char* const names[] = { "rotation", "translation", "scale" };
    return path >= 0 && path < 3 ? names[path] : "?";
}

int main(int argc, char** argv)
{
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        printf("usage: gltfinfo FILE\n"
               "Prints what the shape runtime reads from a glTF file: nodes, objects, meshes, materials,\n"
               "sequences, the radius and the detail costs. Exit status 1 when the file is not usable.\n");
        return 0;
    }
    if (argc != 2) {
        fprintf(stderr, "usage: gltfinfo FILE\n");
        return 2;
    }
    // Comes before the shape is read, so that messages logged during the read have a callback to
    // go to.
    lib_debug_startup(nullptr, debug_stderr_log);
    FILE* p_file = fopen(argv[1], "rb");
    if (p_file == nullptr) {
        fprintf(stderr, "gltfinfo: cannot open %s\n", argv[1]);
        return 1;
    }
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, p_file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    fclose(p_file);
    TSShape* p_shape = ts_shape_read(bytes.data(), bytes.size(), argv[1]);
    if (p_shape == nullptr) {
        fprintf(stderr, "gltfinfo: %s is not a usable shape\n", argv[1]);
        return 1;
    }
    printf("shape %s\n", argv[1]);
    printf("nodes %d\n", p_shape->mNodeCount);
    for (int i = 0; i < p_shape->mNodeCount; i++) {
        const TSNode* p = &p_shape->mpNodes[i];
        printf("  node %d \"%s\" parent %d translation (%g, %g, %g) rotation (%g, %g, %g, %g) scale (%g, %g, %g)\n", i,
               p->mName, p->mParent, p->mDefaultTrans[0], p->mDefaultTrans[1], p->mDefaultTrans[2], p->mDefaultRot.x,
               p->mDefaultRot.y, p->mDefaultRot.z, p->mDefaultRot.w, p->mDefaultScale[0], p->mDefaultScale[1],
               p->mDefaultScale[2]);
    }
    printf("objects %d\n", p_shape->mObjectCount);
    for (int o = 0; o < p_shape->mObjectCount; o++) {
        const TSObject* p_obj = &p_shape->mpObjects[o];
        printf("  object %d \"%s\" node %d meshes %d\n", o, p_obj->mName, p_obj->mNodeIndex, p_obj->mMeshCount);
    }
    printf("meshes %d\n", p_shape->mMeshCount);
    for (int m = 0; m < p_shape->mMeshCount; m++) {
        const TSMesh* p_mesh = &p_shape->mpMeshes[m];
        printf("  mesh %d \"%s\" vertices %d triangles %d groups %d", m, p_mesh->mName, p_mesh->mVertCount,
               p_mesh->mPolyCount, p_mesh->mGroupCount);
        // Bone and weight figures continue the mesh's line for skinned meshes only, which is why
        // the line break is printed separately below.
        if (p_mesh->mbSkinned)
            printf(" skinned bones %d weights %d shader_skinning %s", p_mesh->mBoneCount, p_mesh->mWeightCount,
                   p_mesh->mbCanUseShaderSkinning ? "yes" : "no");
        printf("\n");
        for (int g = 0; g < p_mesh->mGroupCount; g++) {
            const TSMeshGroup* p_g = &p_mesh->mpGroups[g];
            // Any draw type other than the strip value is shown as triangles.
            printf("    group %d material %d %s indices %d\n", g, p_g->mMaterial,
                   p_g->mDrawType == 0x0005 ? "strip" : "triangles", p_g->mCount);
        }
    }
    int materials = ts_material_list_count(p_shape->mpMaterials);
    printf("materials %d\n", materials);
    for (int i = 0; i < materials; i++) {
        unsigned flags = ts_material_list_get_flags(p_shape->mpMaterials, i);
        // Large enough for every combination: the nine names with their spaces take 95 characters,
        // and the hex rest adds at most 18.
        char names[256];
        gltfinfo_flag_names(flags, names, sizeof names);
        printf("  material %d \"%s\" flags 0x%x %s\n", i, ts_material_list_get_name(p_shape->mpMaterials, i), flags, names);
    }
    printf("sequences %d\n", p_shape->mSequenceCount);
    for (int s = 0; s < p_shape->mSequenceCount; s++) {
        const TSSequence* p_seq = &p_shape->mpSequences[s];
        printf("  sequence %d \"%s\" duration %g cyclic %s tracks %d\n", s, p_seq->mName, p_seq->mDuration,
               p_seq->mbCyclic ? "yes" : "no", p_seq->mTrackCount);
        for (int t = 0; t < p_seq->mTrackCount; t++) {
            const TSTrack* p_t = &p_seq->mpTracks[t];
            // The track's node number indexes the node array directly, so it must be a valid node
            // of this shape.
            printf("    track node %d \"%s\" %s keys %d%s\n", p_t->mNode, p_shape->mpNodes[p_t->mNode].mName,
                   gltfinfo_path_name(p_t->mPath), p_t->mKeyCount, p_t->mInterp == TS_INTERP_STEP ? " step" : "");
        }
    }
    printf("radius %g\n", p_shape->mRadius);
    TSShapeStats stats;
    // The stats must be filled first, because the cost in the next print is computed from them and
    // not from the shape.
    ts_shape_get_stats(p_shape, &stats);
    printf("cost objects %d meshes %d vertices %d strips %d triangles %d bones %d weights %d cost %d\n", stats.mObjects,
           stats.mMeshes, stats.mVertices, stats.mStrips, stats.mTriangles, stats.mBones, stats.mWeights,
           ts_shape_cost(&stats));
    // Freed last, since the names and arrays printed above are read through the shape.
    ts_shape_free(p_shape);
    return 0;
}
