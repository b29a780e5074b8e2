// The venue data as the game reads it: every scene file reads cleanly, names
// only files that exist and hold what their readers want, loads as a scene
// and holds what the venue scene manager, the visual pucks and the crowd look
// for; the table lies where the
// simulation has it and shows the point maps' zones; the kit gives the same
// bytes on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/parser.h"
#include "platform/engine/ts_material_list.h"
#include "platform/engine/ts_shape.h"
#include "sim/points_map.h"
#include "sim/sim_puck.h"
#include "sim/sim_table.h"
#include "sim/team.h"
#include "tests/datakit/venue_data.h"
#include "tests/support/report_capture.h"

namespace {

// A scene file read into a scope of its own.
class SceneFileScope {
public:
    // Reads one scene file into a parser scope of its own. The error count is reset just before
    // the parse, so mErrors holds this file's errors alone, and the scene is looked up in what was
    // just read.
    explicit SceneFileScope(const std::string& path)
    {
        parser_scope_push();
        venue_register_types();
        // The count runs on from parse to parse; without the reset, errors of an earlier file
        // would be charged to this one.
        parser_error_count_reset();
        parser_parse_file(path.c_str());
        mErrors = parser_error_count();
        // Null when the file holds no SCENE record, so the tests assert on mpScene before they use
        // it.
        mpScene = parser_find_first_of_type("SCENE");
    }
    // Popping in the destructor keeps pushes and pops paired even when an ASSERT leaves the test
    // early, since ASSERT returns from the function and the scope object is still destroyed.
    ~SceneFileScope() { parser_scope_pop(); }
    int mErrors = 0;
    // Read in the scope that the destructor pops, so this pointer and the records found under it
    // are for use only while the object lives.
    ParserVar* mpScene = nullptr;
};

// The file name without folder and extension: "data/objects/blue_puck.og" gives "blue_puck".
std::string file_stem(const std::string& path)
{
    return std::filesystem::path(path).stem().string();
}

// Joins the captured reports, one to a line, so that a failure message can show what was reported.
std::string all_reports(const ReportCapture& capture)
{
    std::string out;
    for (const std::string& text : capture.mTexts) out += text + "\n";
    return out;
}

// Keeps only the reports that venue_is_missing_report picks out, in the order they came.
std::vector<std::string> missing_reports(const ReportCapture& capture)
{
    std::vector<std::string> out;
    for (const std::string& text : capture.mTexts)
        if (venue_is_missing_report(text)) out.push_back(text);
    return out;
}

}  // namespace

TEST(VenueScenes, EveryFileReadsWithoutErrorAndHoldsItsScene)
{
    VenueDataDir dir;
    ASSERT_TRUE(dir.ok());
    // One capture spans the whole loop, so the check after the loop looks at the reports of all
    // the files together.
    ReportCapture capture;
    std::vector<std::string> files = venue_scene_files();
    // An exact count, so that a scene dropped from the list or added to it is noticed here.
    ASSERT_EQ(files.size(), 35u);
    for (const std::string& file : files) {
        // Asked before the parse, so that an absent file fails under its own name and not as a
        // scene that did not read.
        ASSERT_TRUE(venue_file_exists(file)) << file;
        SceneFileScope scope(file);
        EXPECT_EQ(scope.mErrors, 0) << file << "\n" << all_reports(capture);
        ASSERT_NE(scope.mpScene, nullptr) << file;
        // The scene must carry its file's stem as its name: a file "x.og" has to hold a SCENE
        // whose Name is "x".
        EXPECT_EQ(venue_member_string(scope.mpScene, "Name"), file_stem(file));
        std::vector<ParserVar*> objects;
        venue_find_records(scope.mpScene, "GAME_OBJECT", &objects);
        EXPECT_GE(objects.size(), 2u) << file;
        for (ParserVar* p_object : objects) {
            std::vector<ParserVar*> kinds;
            venue_find_records(p_object, "GAME_OBJECT_INIT", &kinds);
            // Each placed object must hold exactly one kind record; with none or two it would not
            // be plain what the object is.
            EXPECT_EQ(kinds.size(), 1u) << file << " " << p_object->mName;
        }
    }
    EXPECT_TRUE(missing_reports(capture).empty()) << all_reports(capture);
}

// Every shape, sequence and shadow picture that a scene or object file names
// exists; the shapes read in the shape runtime, their materials' pictures lie
// beside them, and every sequence binds tracks to its shape's nodes.
TEST(VenueScenes, EveryNamedFileExistsAndReads)
{
    VenueDataDir dir;
    ASSERT_TRUE(dir.ok());
    std::vector<std::string> files = venue_scene_files();
    // The puck files are added by hand because the scene list does not name them. They have no
    // scene around their object, which is why the root lookup below has a second try.
    files.push_back("data/objects/blue_puck.og");
    files.push_back("data/objects/blue_puck_lowres.og");
    // Many scenes share the same models, so each shape is read and checked once. A sequence is
    // remembered together with its shape, because whether its tracks bind depends on both.
    std::set<std::string> checked_shapes, checked_anims;
    for (const std::string& file : files) {
        parser_scope_push();
        venue_register_types();
        parser_parse_file(file.c_str());
        ParserVar* p_root = parser_find_first_of_type("SCENE");
        // A scene file is entered at its SCENE; an object file has none and is entered at its
        // GAME_OBJECT_INIT. The order matters, since a scene file holds object kinds too and would
        // otherwise be entered at the first of them alone.
        if (p_root == nullptr) p_root = parser_find_first_of_type("GAME_OBJECT_INIT");
        ASSERT_NE(p_root, nullptr) << file;
        std::vector<ParserVar*> kinds;
        venue_find_records(p_root, "GAME_OBJECT_INIT", &kinds);
        ASSERT_FALSE(kinds.empty()) << file;
        for (ParserVar* p_kind : kinds) {
            std::vector<ParserVar*> models, anims, shadows;
            venue_find_records(p_kind, "GRAPHICS_MODEL_INIT", &models);
            venue_find_records(p_kind, "ANIM_INIT", &anims);
            venue_find_records(p_kind, "SHADOW_OBJECT_LOD", &shadows);
            std::string shape_path;
            for (ParserVar* p_model : models) {
                // Path and Filename are joined with nothing between them, so Path has to end in a
                // slash, as "data/models/pucks/" does.
                std::string path = venue_member_string(p_model, "Path") + venue_member_string(p_model, "Filename");
                ASSERT_TRUE(venue_file_exists(path)) << file << " names " << path;
                // The kind's first model is the one its sequences are tried on. This stands before
                // the skip below, so the path is known even when another file already had the
                // shape checked.
                if (shape_path.empty()) shape_path = path;
                // insert gives false in second when the path was already in the set; the shape was
                // then checked for an earlier file.
                if (!checked_shapes.insert(path).second) continue;
                TSShape* p_shape = venue_read_shape(path);
                ASSERT_NE(p_shape, nullptr) << path;
                EXPECT_GT(p_shape->mMeshCount, 0) << path;
                EXPECT_GT(p_shape->mRadius, 0.f) << path;
                for (int m = 0; m < ts_material_list_count(p_shape->mpMaterials); m++) {
                    // A material gives only a picture's name; with the shape's own folder in front
                    // it must lead to a real file.
                    std::string texture = std::string(p_shape->mDir) + ts_material_list_get_name(p_shape->mpMaterials, m);
                    EXPECT_TRUE(venue_file_exists(texture)) << path << " material " << texture;
                }
                ts_shape_free(p_shape);
            }
            for (ParserVar* p_anim : anims) {
                std::string path = venue_member_string(p_anim, "Path") + venue_member_string(p_anim, "Filename");
                ASSERT_TRUE(venue_file_exists(path)) << file << " names " << path;
                ASSERT_FALSE(shape_path.empty()) << file << ": a sequence without a shape";
                // The bar joins the two paths into one key, so the same sequence used with a
                // second shape is tried again on that shape.
                if (!checked_anims.insert(shape_path + "|" + path).second) continue;
                // The shape is read anew for each sequence, so the import starts from a shape
                // without the sequences tried before it, and the track count belongs to this pair
                // alone.
                TSShape* p_shape = venue_read_shape(shape_path);
                ASSERT_NE(p_shape, nullptr);
                std::vector<unsigned char> bytes;
                ASSERT_TRUE(venue_read_file(path, &bytes));
                // The file name serves as the sequence's name: it goes into the import and is then
                // what the sequence is looked up by.
                std::string seq_name = venue_member_string(p_anim, "Filename");
                ASSERT_EQ(ts_shape_import_sequences_memory(p_shape, bytes.data(), bytes.size(), path.c_str(), seq_name.c_str()), 1)
                    << path;
                int seq = ts_shape_find_sequence(p_shape, seq_name.c_str());
                ASSERT_GE(seq, 0);
                // Tracks bind to the shape's nodes, so a sequence that does not fit this shape
                // shows up as a low count even though the import itself succeeded.
                EXPECT_GT(p_shape->mpSequences[seq].mTrackCount, 3) << path << " on " << shape_path;
                EXPECT_GT(p_shape->mpSequences[seq].mDuration, 1.f) << path;
                ts_shape_free(p_shape);
            }
            for (ParserVar* p_lod : shadows) {
                std::string path = venue_member_string(p_lod, "TexturePath") + venue_member_string(p_lod, "TextureFilename");
                EXPECT_TRUE(venue_file_exists(path)) << file << " names " << path;
            }
        }
        // Comes after the last use of the records, since the collected pointers lead into the
        // scope that ends here.
        parser_scope_pop();
    }
    // Keeps the test from passing with little or nothing checked, as it would if the files named
    // hardly any models.
    EXPECT_GT(checked_shapes.size(), 60u);
}

// What the venue scene manager sorts by and the crowd looks for.
TEST(VenueScenes, HoldTheObjectsTheSceneManagerAndTheCrowdUse)
{
    VenueDataDir dir;
    ASSERT_TRUE(dir.ok());
    for (const std::string& file : venue_scene_files()) {
        SceneFileScope scope(file);
        ASSERT_NE(scope.mpScene, nullptr) << file;
        // Low-resolution scenes are told apart by their file name. They are held to a shorter
        // list: no crowd and at least one object drawn first; the checks on the floor, the other
        // flags and the crowd's size are passed over.
        bool b_lowres = file.find("lowres_") != std::string::npos;
        // Flags are counted over the whole scene, whichever object carries them. floors gets one
        // name for each REFLECTIVE_FLOOR found, so a size of one means that the flag occurs once
        // in the scene.
        std::map<std::string, int> flags;
        std::vector<std::string> floors;
        int crowd = 0;
        std::vector<ParserVar*> objects;
        venue_find_records(scope.mpScene, "GAME_OBJECT", &objects);
        for (ParserVar* p_object : objects) {
            std::string name = venue_member_string(p_object, "Name");
            std::vector<ParserVar*> graphics;
            venue_find_records(p_object, "GRAPHICS_OBJECT_INIT", &graphics);
            for (ParserVar* p_graphics : graphics) {
                for (const std::string& flag : venue_member_strings(p_graphics, "RenderFlag")) {
                    flags[flag]++;
                    if (flag == "REFLECTIVE_FLOOR") floors.push_back(name);
                }
            }
            // Other objects have had their flags counted by now; the state checks below are for
            // the crowd only.
            if (!venue_is_crowd_name(name.c_str())) continue;
            crowd++;
            std::vector<ParserVar*> states;
            venue_find_records(p_object, "STATE", &states);
            // Maps each state to the one that follows it. Two states of the same name would fall
            // together into one entry, so the size of three also shows that the names differ.
            std::map<std::string, std::string> next;
            for (ParserVar* p_state : states) next[venue_member_string(p_state, "Name")] = venue_member_string(p_state, "NextStateName");
            ASSERT_EQ(next.size(), 3u) << file << " " << name;
            // Asked with count because it adds nothing to the map; the indexing below makes an
            // entry for a name that is not there.
            EXPECT_TRUE(next.count("Idle")) << name;
            // Both reactions lead back to Idle, so a figure that has cheered or groaned returns to
            // its resting state.
            EXPECT_EQ(next["Good"], "Idle") << name;
            EXPECT_EQ(next["Bad"], "Idle") << name;
            EXPECT_EQ(next["Idle"], "") << name;
        }
        if (b_lowres) {
            EXPECT_EQ(crowd, 0) << file;
            EXPECT_TRUE(flags.count("DRAW_FIRST")) << file;
            continue;
        }
        // An ASSERT, since the next line reads the first name and needs the list not to be empty.
        ASSERT_EQ(floors.size(), 1u) << file;
        EXPECT_EQ(floors[0], "table_surface");
        for (const char* p_flag : { "REFLECTS", "REFLECTS_ONLY", "ADDITIVE_BLENDING", "DRAW_FIRST", "DRAW_LAST", "FULL_LIGHT" })
            EXPECT_TRUE(flags.count(p_flag)) << file << " has no " << p_flag;
        EXPECT_GE(crowd, 6) << file;
        EXPECT_LE(crowd, 25) << file;
    }
}

// ---------------------------------------------------------------------------
// The table

namespace {

// The box starts inside out, lowest at 1e9 and highest at -1e9, so the first vertex sets both
// ends. A shape without vertices leaves the minimum above the maximum.
struct Bounds {
    float mMin[3] = { 1e9f, 1e9f, 1e9f };
    float mMax[3] = { -1e9f, -1e9f, -1e9f };
};

// Takes in every vertex of every mesh in the shape's own coordinates, whether or not a face uses
// it.
Bounds shape_bounds(const TSShape* p_shape)
{
    Bounds b;
    for (int m = 0; m < p_shape->mMeshCount; m++) {
        const TSMesh& mesh = p_shape->mpMeshes[m];
        for (int v = 0; v < mesh.mVertCount; v++)
            for (int k = 0; k < 3; k++) {
                b.mMin[k] = std::min(b.mMin[k], mesh.mpVerts[v * 3 + k]);
                b.mMax[k] = std::max(b.mMax[k], mesh.mpVerts[v * 3 + k]);
            }
    }
    return b;
}

// Whether a face of the shape with the normal (within a few degrees) covers
// the point (its plane through the point, the point inside the triangle).
bool shape_has_face_at(const TSShape* p_shape, const float* p_point, const float* p_normal)
{
    // Each triangle has to pass three tests in turn: its normal points along p_normal, its plane
    // passes through the point, and the point lies inside its edges. The first triangle that
    // passes them all ends the search.
    for (int m = 0; m < p_shape->mMeshCount; m++) {
        const TSMesh& mesh = p_shape->mpMeshes[m];
        for (int g = 0; g < mesh.mGroupCount; g++) {
            const TSMeshGroup& group = mesh.mpGroups[g];
            for (int t = 0; t + 2 < group.mCount; t += 3) {
                const float* a = &mesh.mpVerts[mesh.mpIndices[group.mStart + t] * 3];
                const float* b = &mesh.mpVerts[mesh.mpIndices[group.mStart + t + 1] * 3];
                const float* c = &mesh.mpVerts[mesh.mpIndices[group.mStart + t + 2] * 3];
                float e1[3], e2[3], n[3];
                for (int k = 0; k < 3; k++) {
                    e1[k] = b[k] - a[k];
                    e2[k] = c[k] - a[k];
                }
                // The cross product follows the winding, so a face seen from behind does not
                // count. With a (0,0,0), b (0,0,1) and c (1,0,0) it comes out as (0,1,0), facing
                // up; with b and c swapped it faces down.
                n[0] = e1[1] * e2[2] - e1[2] * e2[1];
                n[1] = e1[2] * e2[0] - e1[0] * e2[2];
                n[2] = e1[0] * e2[1] - e1[1] * e2[0];
                float len = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                // A triangle squeezed to a line or a point has no normal, and the division below
                // would be by zero.
                if (len <= 0.f) continue;
                for (float& x : n) x /= len;
                // For unit vectors the dot product is the cosine of the angle, and 0.99 is about 8
                // degrees. p_normal is not normalised here, so callers must pass a unit vector.
                if (n[0] * p_normal[0] + n[1] * p_normal[1] + n[2] * p_normal[2] < 0.99f) continue;
                // As n has length one, this is the distance from the point to the plane in the
                // shape's units, with a sign for the side it lies on.
                float d = (p_point[0] - a[0]) * n[0] + (p_point[1] - a[1]) * n[1] + (p_point[2] - a[2]) * n[2];
                if (fabsf(d) > 1e-4f) continue;
                // Inside: the same side of all three edges.
                const float* corners[3] = { a, b, c };
                bool b_inside = true;
                // Going round the corners, the inside is on the side where edge cross to runs
                // along n. In the triangle above, edge a to b gives 0.25 for the point (0.25, 0,
                // 0.25), which is inside that edge, and -0.1 for (-0.1, 0, 0.5), which is outside.
                for (int e = 0; e < 3 && b_inside; e++) {
                    const float* p = corners[e];
                    const float* q = corners[(e + 1) % 3];
                    float edge[3] = { q[0] - p[0], q[1] - p[1], q[2] - p[2] };
                    float to[3] = { p_point[0] - p[0], p_point[1] - p[1], p_point[2] - p[2] };
                    float cr[3] = { edge[1] * to[2] - edge[2] * to[1], edge[2] * to[0] - edge[0] * to[2],
                                    edge[0] * to[1] - edge[1] * to[0] };
                    // The small negative limit keeps points that lie right on an edge, such as the
                    // seam between two triangles, from being lost to rounding.
                    b_inside = cr[0] * n[0] + cr[1] * n[1] + cr[2] * n[2] >= -1e-7f;
                }
                if (b_inside) return true;
            }
        }
    }
    return false;
}

}  // namespace

// Checks the box of each rule set's surface first, then asks for faces at chosen points, because a
// box of the right size could still have holes in it.
TEST(VenueTable, SurfaceLiesWhereTheSimulationHasIt)
{
    VenueDataDir dir;
    ASSERT_TRUE(dir.ok());
    for (int rules = 0; rules < RULES_MAX; rules++) {
        std::string path = std::string("data/models/tables/table_") + gVenueRules[rules] + "_surface.dts";
        TSShape* p_shape = venue_read_shape(path);
        ASSERT_NE(p_shape, nullptr) << path;
        Bounds b = shape_bounds(p_shape);
        // Lowest and highest are both 0, so every vertex lies in the plane y = 0 and the surface
        // is flat.
        EXPECT_FLOAT_EQ(b.mMin[1], 0.f);
        EXPECT_FLOAT_EQ(b.mMax[1], 0.f);
        EXPECT_FLOAT_EQ(b.mMin[2], SIM_TABLE_DEFAULT_MIN_Z) << path;
        EXPECT_FLOAT_EQ(b.mMax[2], SIM_TABLE_DEFAULT_MAX_Z) << path;
        const float up[3] = { 0.f, 1.f, 0.f };
        // The playing surface covers the table from edge to edge and end to end.
        for (float x : { SIM_TABLE_DEFAULT_MIN_X + 0.001f, 0.f, SIM_TABLE_DEFAULT_MAX_X - 0.001f })
            for (float z : { SIM_TABLE_DEFAULT_MIN_Z + 0.001f, 0.f, SIM_TABLE_DEFAULT_MAX_Z - 0.001f }) {
                // Nine points: the middle and both ends of each direction, with the outer ones
                // moved 0.001 inwards so that they lie on the surface and not on its rim.
                const float p[3] = { x, 0.f, z };
                EXPECT_TRUE(shape_has_face_at(p_shape, p, up)) << path << " at " << x << ", " << z;
            }
        if (rules == RULES_BUMPER) {
            // Beside the table up to the rails, but not in the drop zone.
            const float wing[3] = { 0.37f, 0.f, 0.f }, drop[3] = { 0.3f, 0.f, SIM_TABLE_DEFAULT_MAX_Z - 0.5f };
            EXPECT_TRUE(shape_has_face_at(p_shape, wing, up));
            EXPECT_FALSE(shape_has_face_at(p_shape, drop, up));
            // Under these rules the surface reaches past the table's own edge; under the others
            // its width has to be exactly that of the table.
            EXPECT_NEAR(b.mMax[0], SIM_TABLE_DEFAULT_MAX_X + 0.1245f, 1e-4f);
        } else {
            EXPECT_FLOAT_EQ(b.mMin[0], SIM_TABLE_DEFAULT_MIN_X) << path;
            EXPECT_FLOAT_EQ(b.mMax[0], SIM_TABLE_DEFAULT_MAX_X) << path;
        }
        ts_shape_free(p_shape);
    }
}

TEST(VenueTable, ChannelLiesWhereThePuckMotionHasIt)
{
    VenueDataDir dir;
    ASSERT_TRUE(dir.ok());
    // The channel's floor lies below the playing surface at y = 0, and its walls are measured
    // outwards from the table's edges. The offsets are written out here, so moving the channel in
    // the model means changing them too.
    const float y = -0.0762f, wall_x = SIM_TABLE_DEFAULT_MAX_X + 0.138818f, wall_z = SIM_TABLE_DEFAULT_MAX_Z + 0.260475f;
    // Both bodies are held to the same points, so the channel has to be the same with and without
    // the bumpers.
    for (const char* p_file : { "table_body.dts", "table_body_bumper.dts" }) {
        TSShape* p_shape = venue_read_shape(std::string("data/models/tables/") + p_file);
        ASSERT_NE(p_shape, nullptr) << p_file;
        const float up[3] = { 0.f, 1.f, 0.f };
        // A point and the direction the face there must look. n only points to one of the arrays
        // around it, which have to outlive the case.
        struct Case { float x, y, z; const float* n; };
        const float to_left[3] = { -1.f, 0.f, 0.f }, to_right[3] = { 1.f, 0.f, 0.f }, to_near[3] = { 0.f, 0.f, -1.f };
        // The wall points use y = -0.03, which lies between the channel's floor at -0.0762 and the
        // surface at 0, so they fall on the walls' height.
        const Case cases[] = {
            { 0.32f, y, 0.f, up },            // the side gutters' floor
            { -0.32f, y, -2.f, up },
            { 0.f, y, 3.5f, up },             // the back trough
            { wall_x, -0.03f, 1.f, to_left },  // the side walls face the table
            { -wall_x, -0.03f, 1.f, to_right },
            { 0.f, -0.03f, wall_z, to_near },  // the back wall
        };
        for (const Case& c : cases) {
            const float p[3] = { c.x, c.y, c.z };
            EXPECT_TRUE(shape_has_face_at(p_shape, p, c.n)) << p_file << " at " << c.x << ", " << c.y << ", " << c.z;
        }
        // The 45-degree corner wall 0.06 in front of the back corner.
        const float n[3] = { -0.70710678f, 0.f, -0.70710678f };
        // Going 0.06 from the corner along the diagonal takes 0.06 * 0.7071 = 0.0424 off both x
        // and z. A face through that point at 45 degrees meets each wall about 0.085 from the
        // corner.
        const float corner[3] = { wall_x - 0.06f * 0.70710678f, -0.03f, wall_z - 0.06f * 0.70710678f };
        EXPECT_TRUE(shape_has_face_at(p_shape, corner, n)) << p_file;
        Bounds b = shape_bounds(p_shape);
        EXPECT_NEAR(b.mMin[1], -0.78f, 1e-4f);  // the legs stand on the floor
        ts_shape_free(p_shape);
    }
}

// The painted zones are those of the point maps: wherever the points change
// along the table, the surface carries a line.
TEST(VenueTable, MarkingsFollowThePointMaps)
{
    VenueDataDir dir;
    ASSERT_TRUE(dir.ok());
    for (int rules = 0; rules < RULES_MAX; rules++) {
        int mw = 0, mh = 0, sw = 0, sh = 0;
        std::vector<unsigned char> map, surface;
        ASSERT_TRUE(venue_read_png(sim_puck_points_map_path(rules), &mw, &mh, &map));
        std::string path = std::string("data/models/tables/table_") + gVenueRules[rules] + "_surface.png";
        ASSERT_TRUE(venue_read_png(path, &sw, &sh, &surface));
        // Points at a place on the table: x and z are scaled to a column and a row, with the
        // table's lowest x and z at column 0 and row 0. Places must lie inside the table, as x at
        // the maximum would give column mw, one past the last.
        auto points_at = [&](float x, float z) {
            int col = (int)((x - SIM_TABLE_DEFAULT_MIN_X) / (SIM_TABLE_DEFAULT_MAX_X - SIM_TABLE_DEFAULT_MIN_X) * (float)mw);
            int row = (int)((z - SIM_TABLE_DEFAULT_MIN_Z) / (SIM_TABLE_DEFAULT_MAX_Z - SIM_TABLE_DEFAULT_MIN_Z) * (float)mh);
            // A pixel takes four bytes. The first three are packed into one number, the first of
            // them highest, and the fourth is not used.
            const unsigned char* p = &map[((size_t)row * (size_t)mw + (size_t)col) * 4];
            return sim_points_map_points(((uint32_t)p[0] << 16) | ((uint32_t)p[1] << 8) | p[2]);
        };
        // The surface picture: its top row is the far end, its left column +x.
        auto dark_near = [&](float x, float z) {
            // Both directions run the other way than in the point map, so x and z are measured
            // down from their maximum. A place at the lowest x gives column sw, one past the last,
            // which the clamp below brings back.
            int col = (int)((SIM_TABLE_DEFAULT_MAX_X - x) / (SIM_TABLE_DEFAULT_MAX_X - SIM_TABLE_DEFAULT_MIN_X) * (float)sw);
            int row = (int)((SIM_TABLE_DEFAULT_MAX_Z - z) / (SIM_TABLE_DEFAULT_MAX_Z - SIM_TABLE_DEFAULT_MIN_Z) * (float)sh);
            // Looks at 7 by 7 pixels around the place, which leaves room for the rounding to whole
            // pixels and for a change of points that is known only to within a step.
            for (int dr = -3; dr <= 3; dr++)
                for (int dc = -3; dc <= 3; dc++) {
                    int r = std::clamp(row + dr, 0, sh - 1), c = std::clamp(col + dc, 0, sw - 1);
                    const unsigned char* p = &surface[((size_t)r * (size_t)sw + (size_t)c) * 4];
                    // The three colours together stay under 200 of 765: a grey of 60 sums to 180
                    // and counts as a line, a grey of 70 sums to 210 and does not.
                    if (p[0] + p[1] + p[2] < 200) return true;
                }
            return false;
        };
        int boundaries = 0;
        const float step = 0.002f;
        for (float x : { -0.2f, -0.05f, 0.05f, 0.2f }) {
            // Starts a step inside and stops a step early, so that z + step below still falls
            // inside the map.
            for (float z = SIM_TABLE_DEFAULT_MIN_Z + step; z < SIM_TABLE_DEFAULT_MAX_Z - step; z += step) {
                // Neighbours are compared along z only, so a border that runs the length of the
                // table is not looked for here.
                if (points_at(x, z) == points_at(x, z + step)) continue;
                boundaries++;
                // The change lies somewhere between the two samples; their middle is at most 0.001
                // away from it.
                EXPECT_TRUE(dark_near(x, z + step * 0.5f)) << gVenueRules[rules] << ": no line at x " << x << " z " << z;
            }
        }
        // With a map of one value throughout, the loop would have nothing to check and the test
        // would pass; eight is two changes on average for each of the four lines.
        EXPECT_GE(boundaries, 8) << gVenueRules[rules];
    }
}

// ---------------------------------------------------------------------------
// Pucks and crowd

TEST(VenuePucks, ObjectFilesShapesAndSkins)
{
    VenueDataDir dir;
    ASSERT_TRUE(dir.ok());
    // The full puck must bring one shadow record, the low-resolution one none.
    struct Case { const char* mpFile; bool mbShadow; };
    for (const Case& c : { Case{ "data/objects/blue_puck.og", true }, Case{ "data/objects/blue_puck_lowres.og", false } }) {
        parser_scope_push();
        venue_register_types();
        parser_error_count_reset();
        parser_parse_file(c.mpFile);
        EXPECT_EQ(parser_error_count(), 0) << c.mpFile;
        ParserVar* p_kind = parser_find_first_of_type("GAME_OBJECT_INIT");
        ASSERT_NE(p_kind, nullptr) << c.mpFile;
        std::vector<ParserVar*> models, shadows;
        venue_find_records(p_kind, "GRAPHICS_MODEL_INIT", &models);
        venue_find_records(p_kind, "SHADOW_OBJECT", &shadows);
        EXPECT_EQ(shadows.size(), c.mbShadow ? 1u : 0u);
        ASSERT_EQ(models.size(), 1u);
        EXPECT_EQ(venue_member_string(models[0], "Path"), "data/models/pucks/");
        TSShape* p_shape = venue_read_shape(venue_member_string(models[0], "Path") + venue_member_string(models[0], "Filename"));
        ASSERT_NE(p_shape, nullptr);
        // The chrome that takes the cube map, and the cap that takes the
        // team's skin and the specular setting.
        EXPECT_GE(ts_material_list_find(p_shape->mpMaterials, "silver.png"), 0);
        EXPECT_GE(ts_material_list_find(p_shape->mpMaterials, "blue_puck.png"), 0);
        // With both names found above, a count of two means that the shape has no other material.
        EXPECT_EQ(ts_material_list_count(p_shape->mpMaterials), 2);
        Bounds b = shape_bounds(p_shape);
        // The puck's lowest point is its origin, so a puck placed at the surface's height stands
        // on it; its top and its radius then have to match the simulated puck.
        EXPECT_NEAR(b.mMin[1], 0.f, 1e-6f);
        EXPECT_NEAR(b.mMax[1], SIM_PUCK_DEFAULT_HEIGHT, 1e-6f);
        EXPECT_NEAR(b.mMax[0], SIM_PUCK_DEFAULT_RADIUS, 1e-4f);
        ts_shape_free(p_shape);
        parser_scope_pop();
    }
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    ASSERT_TRUE(venue_read_png("data/models/pucks/chrome_64.png", &w, &h, &rgba));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    // The skins "textures/<COLOUR><decal + 1>.png" beside the puck's shape, as
    // the colour setter names them.
    std::set<std::vector<unsigned char>> different;
    for (int colour = 0; colour < TEAM_COLOR_MAX; colour++) {
        for (int decal = 0; decal < TEAM_DECAL_MAX; decal++) {
            char path[128];
            // Decals count from 0 in the code and from 1 in the file names, so decal 0 is the
            // picture ending in "1.png".
            snprintf(path, sizeof path, "data/models/pucks/textures/%s%d.png", team_color_name(colour), decal + 1);
            ASSERT_TRUE(venue_read_png(path, &w, &h, &rgba)) << path;
            EXPECT_EQ(w, 128);
            EXPECT_EQ(h, 128);
            // A set keeps one copy of equal pixel data, so two skins that look the same leave it
            // one short of the product checked after the loops.
            different.insert(rgba);
        }
    }
    EXPECT_EQ(different.size(), (size_t)(TEAM_COLOR_MAX * TEAM_DECAL_MAX));
    EXPECT_TRUE(venue_file_exists("data/models/pucks/blue_puck.png"));
}

TEST(VenueCrowd, FiguresAreSkinnedAndTheirSequencesLoopOrEnd)
{
    VenueDataDir dir;
    ASSERT_TRUE(dir.ok());
    // mbCyclic is what the sequence file must say: the two idle sequences repeat, and the four
    // reactions run once and end.
    struct Seq { const char* mpFile; bool mbCyclic; };
    const Seq seqs[] = { { "crowd_idle.dsq", true }, { "crowd_idle2.dsq", true }, { "crowd_cheer.dsq", false },
                         { "crowd_clap.dsq", false }, { "crowd_groan.dsq", false }, { "crowd_shrug.dsq", false } };
    int figures = 0;
    for (const auto& entry : std::filesystem::directory_iterator("data/models/crowd")) {
        if (entry.path().extension() != ".dts") continue;
        figures++;
        std::string name = entry.path().stem().string();
        // The scene checks find the crowd by name with this same function, so a figure it did not
        // know would be passed over there.
        EXPECT_TRUE(venue_is_crowd_name(name.c_str())) << name;
        TSShape* p_shape = venue_read_shape(entry.path().string());
        ASSERT_NE(p_shape, nullptr) << name;
        bool b_skinned = false;
        // One skinned mesh is enough; a figure may also have parts that are not skinned.
        for (int m = 0; m < p_shape->mMeshCount; m++) b_skinned = b_skinned || p_shape->mpMeshes[m].mbSkinned;
        EXPECT_TRUE(b_skinned) << name;
        Bounds b = shape_bounds(p_shape);
        EXPECT_GT(b.mMax[1], 1.5f) << name;
        EXPECT_LT(b.mMax[1], 2.0f) << name;
        // All the sequences go into the same shape one after another, so each is looked up by its
        // file name and not taken to be the first.
        for (const Seq& seq : seqs) {
            std::vector<unsigned char> bytes;
            ASSERT_TRUE(venue_read_file(std::string("data/models/crowd/") + seq.mpFile, &bytes));
            ASSERT_EQ(ts_shape_import_sequences_memory(p_shape, bytes.data(), bytes.size(), seq.mpFile, seq.mpFile), 1);
            const TSSequence& s = p_shape->mpSequences[ts_shape_find_sequence(p_shape, seq.mpFile)];
            EXPECT_EQ(s.mbCyclic, seq.mbCyclic) << seq.mpFile;
            EXPECT_GE(s.mTrackCount, 5) << seq.mpFile << " on " << name;
        }
        ts_shape_free(p_shape);
    }
    EXPECT_EQ(figures, 17);
}

// ---------------------------------------------------------------------------
// The kit

TEST(VenueKit, GivesTheSameBytesOnEveryRun)
{
    std::string tool = GAME_TOOLS_DIR "/datakit";
    // The test is skipped, not failed, where the tool has not been built.
    if (!venue_file_exists(tool)) GTEST_SKIP() << "no datakit program";
    TempDirScope temp("venuekit");
    ASSERT_FALSE(temp.path().empty());
    // Two full runs into separate folders. The names are relative, so the tool and the comparison
    // below must work from the same current folder.
    for (const char* p_out : { "one", "two" }) {
        std::string command = tool + " " + p_out + " crowd pucks tables venues > /dev/null";
        ASSERT_EQ(system(command.c_str()), 0) << command;
    }
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("one")) {
        if (!entry.is_regular_file()) continue;
        // The path below "one" is what the runs share: "one/a/b" is compared with "two/a/b".
        std::string rel = std::filesystem::relative(entry.path(), "one").string();
        std::vector<unsigned char> a, b;
        ASSERT_TRUE(venue_read_file(entry.path().string(), &a));
        ASSERT_TRUE(venue_read_file("two/" + rel, &b)) << rel;
        EXPECT_TRUE(a == b) << rel;
        files++;
    }
    // Runs that wrote next to nothing would agree with each other too, so a fair number of files
    // is asked for.
    EXPECT_GT(files, 400);
}

// ---------------------------------------------------------------------------
// The overhead view of the last shot

namespace {

// The after-round camera of "camera_play.og" (a FIXED puck camera): the eye
// and what it looks along.
const float kOverheadEye[3] = { 0.f, 5.f, 0.f };

// A venue object as the test sees it: its shape's triangles moved to its
// place, or, for an object that turns (towards the camera, or by a yaw),
// the upright cylinder that holds it in every turn.
struct SceneSolid {
    std::string mName;
    std::vector<float> mTriangles;  // nine floats a triangle, in the room
    // Handed on to the triangle test. It is set for objects drawn first, so that a ray from above
    // the ceiling can pass through faces that only show on the inside.
    bool mbOneSided = false;
    bool mbCylinder = false;
    float mCentre[3] = {};
    // The cylinder's radius around mCentre, and its lower and upper ends as heights in the room.
    float mRadius = 0.f, mBottom = 0.f, mTop = 0.f;
};

// Walks from p to q in 400 equal steps and asks at each whether the point is inside the cylinder.
// Straight down from the camera at 5 to a spot at 0.03, a step is about 1.2 cm.
bool segment_hits_cylinder(const float* p, const float* q, const SceneSolid& s)
{
    for (int i = 0; i <= 400; i++) {
        const float t = (float)i / 400.f;
        const float x = p[0] + (q[0] - p[0]) * t, y = p[1] + (q[1] - p[1]) * t, z = p[2] + (q[2] - p[2]) * t;
        if (y < s.mBottom || y > s.mTop) continue;
        const float dx = x - s.mCentre[0], dz = z - s.mCentre[2];
        // Compares squares, which gives the same answer without a square root.
        if (dx * dx + dz * dz <= s.mRadius * s.mRadius) return true;
    }
    return false;
}

// True when the solid blocks the line from p to q. An object that turns is asked as a cylinder,
// any other triangle by triangle, where a result of 0 or more is a hit and a negative one a miss.
bool segment_hits(const float* p, const float* q, const SceneSolid& s)
{
    if (s.mbCylinder) return segment_hits_cylinder(p, q, s);
    for (size_t i = 0; i + 9 <= s.mTriangles.size(); i += 9)
        if (venue_segment_hits_triangle(p, q, &s.mTriangles[i], &s.mTriangles[i + 3], &s.mTriangles[i + 6], s.mbOneSided) >= 0.f)
            return true;
    return false;
}

}  // namespace

// No object of any venue stands between the overhead camera of the last
// shot's view and the scoring area of the table (every spot of the table
// where the rule set's point map gives points, a puck's height above the
// surface). The room, seen from above its ceiling, hides nothing: only the
// faces it shows inside stop a ray. The table's own parts and what is drawn
// only in the reflection are not in the way.
TEST(VenueOverheadView, NothingStandsBetweenTheCameraAndTheScoringArea)
{
    VenueDataDir dir;
    ASSERT_TRUE(dir.ok());
    for (int v = 0; v < 6; v++) {
        for (int rules = 0; rules < RULES_MAX; rules++) {
            const std::string file = std::string("data/scenes/") + gVenueNames[v] + "_" + gVenueRules[rules] + ".og";
            SceneFileScope scope(file);
            ASSERT_NE(scope.mpScene, nullptr) << file;
            std::vector<ParserVar*> objects;
            venue_find_records(scope.mpScene, "GAME_OBJECT", &objects);
            std::vector<SceneSolid> solids;
            for (ParserVar* p_object : objects) {
                SceneSolid solid;
                solid.mName = venue_member_string(p_object, "Name");
                // Names that begin with "table_" are parts of the table, unless "stool" is in
                // them: such an object can block the view and stays in.
                if (solid.mName.rfind("table", 0) == 0 && solid.mName.find("stool") == std::string::npos &&
                    solid.mName.rfind("table_", 0) == 0)
                    continue;  // the table itself
                std::vector<ParserVar*> graphics, models;
                venue_find_records(p_object, "GRAPHICS_OBJECT_INIT", &graphics);
                venue_find_records(p_object, "GRAPHICS_MODEL_INIT", &models);
                if (graphics.empty() || models.empty()) continue;
                bool b_mirror_only = false, b_draw_first = false;
                for (const std::string& flag : venue_member_strings(graphics[0], "RenderFlag")) {
                    b_mirror_only = b_mirror_only || flag == "REFLECTS_ONLY" || flag == "REFLECTIVE_FLOOR";
                    b_draw_first = b_draw_first || flag == "DRAW_FIRST";
                }
                // Skipped before the shape is read: these are the mirror-only objects and the
                // reflecting floor, which is the playing surface itself.
                if (b_mirror_only) continue;
                TSShape* p_shape =
                    venue_read_shape(venue_member_string(models[0], "Path") + venue_member_string(models[0], "Filename"));
                ASSERT_NE(p_shape, nullptr) << file << " " << solid.mName;
                Vec4 pos = { 0.f, 0.f, 0.f, 1.f }, rot = { 0.f, 0.f, 0.f, 0.f };
                parser_var_get_vector(&pos, p_object, "Pos");
                parser_var_get_vector(&rot, p_object, "Rot");
                // An object turns when its model names a way to orient itself or when it is placed
                // with a rotation about any axis. Its vertices as read are then not where they
                // appear in the room.
                const bool b_turns = venue_member_string(models[0], "OrientType") != "" || rot.mX != 0.f ||
                                     rot.mY != 0.f || rot.mZ != 0.f;
                solid.mbOneSided = b_draw_first;
                solid.mbCylinder = b_turns;
                solid.mCentre[0] = pos.mX;
                solid.mCentre[1] = pos.mY;
                solid.mCentre[2] = pos.mZ;
                // Starts inside out, so the first vertex sets both ends.
                solid.mBottom = 1e9f;
                solid.mTop = -1e9f;
                for (int m = 0; m < p_shape->mMeshCount; m++) {
                    const TSMesh& mesh = p_shape->mpMeshes[m];
                    for (int k = 0; k < mesh.mVertCount; k++) {
                        const float* p_v = &mesh.mpVerts[k * 3];
                        // Every turn: the farthest any vertex lies from the pivot.
                        const float r = sqrtf(p_v[0] * p_v[0] + p_v[1] * p_v[1] + p_v[2] * p_v[2]);
                        // A turn about the upright axis alone keeps a vertex at its horizontal
                        // distance; any other turn can swing its height out sideways, so the full
                        // distance counts. A vertex at (0.3, 1.6, 0.4) gives a radius of 0.5 in
                        // the first case and about 1.68 in the second.
                        solid.mRadius = std::max(solid.mRadius, b_turns && rot.mX == 0.f && rot.mZ == 0.f &&
                                                                        venue_member_string(models[0], "OrientType") == ""
                                                                    ? sqrtf(p_v[0] * p_v[0] + p_v[2] * p_v[2])
                                                                    : r);
                        // A turning object gets the full distance both down and up from its place,
                        // whichever way it turns; one that stands still gets its true heights.
                        solid.mBottom = std::min(solid.mBottom, pos.mY + (b_turns ? -r : p_v[1]));
                        solid.mTop = std::max(solid.mTop, pos.mY + (b_turns ? r : p_v[1]));
                    }
                    // Triangles are gathered only for objects that stand still, so moving them by
                    // Pos is enough to put them in the room.
                    for (int g = 0; g < mesh.mGroupCount && !b_turns; g++) {
                        const TSMeshGroup& group = mesh.mpGroups[g];
                        for (int t = 0; t + 2 < group.mCount; t += 3)
                            for (int corner = 0; corner < 3; corner++) {
                                const float* p_v = &mesh.mpVerts[mesh.mpIndices[group.mStart + t + corner] * 3];
                                solid.mTriangles.push_back(p_v[0] + pos.mX);
                                solid.mTriangles.push_back(p_v[1] + pos.mY);
                                solid.mTriangles.push_back(p_v[2] + pos.mZ);
                            }
                    }
                }
                // The solid has its own copy of what it needs by now, so the shape can go.
                ts_shape_free(p_shape);
                solids.push_back(solid);
            }
            // The scoring area from the point map.
            int mw = 0, mh = 0;
            std::vector<unsigned char> map;
            ASSERT_TRUE(venue_read_png(sim_puck_points_map_path(rules), &mw, &mh, &map));
            int spots = 0;
            std::map<std::string, int> blocked;
            // Samples lie 4 cm apart and start 2 cm inside the edge, which keeps the column and
            // row below within the map.
            for (float z = SIM_TABLE_DEFAULT_MIN_Z + 0.02f; z < SIM_TABLE_DEFAULT_MAX_Z; z += 0.04f) {
                for (float x = SIM_TABLE_DEFAULT_MIN_X + 0.02f; x < SIM_TABLE_DEFAULT_MAX_X; x += 0.04f) {
                    int col = (int)((x - SIM_TABLE_DEFAULT_MIN_X) / (SIM_TABLE_DEFAULT_MAX_X - SIM_TABLE_DEFAULT_MIN_X) * (float)mw);
                    int row = (int)((z - SIM_TABLE_DEFAULT_MIN_Z) / (SIM_TABLE_DEFAULT_MAX_Z - SIM_TABLE_DEFAULT_MIN_Z) * (float)mh);
                    const unsigned char* p = &map[((size_t)row * (size_t)mw + (size_t)col) * 4];
                    // Spots that give no points are not part of the scoring area and may be
                    // hidden.
                    if (sim_points_map_points(((uint32_t)p[0] << 16) | ((uint32_t)p[1] << 8) | p[2]) == 0) continue;
                    spots++;
                    const float spot[3] = { x, 0.03f, z };
                    // Every solid is tried even after one has blocked the spot, so each object in
                    // the way is named. Objects that share a name add to the same count.
                    for (const SceneSolid& solid : solids)
                        if (segment_hits(kOverheadEye, spot, solid)) blocked[solid.mName]++;
                }
            }
            // Without scoring spots no ray would be cast, and the test would pass having checked
            // nothing.
            EXPECT_GT(spots, 50) << file << ": the point map gives points somewhere";
            for (const auto& entry : blocked)
                ADD_FAILURE() << file << ": " << entry.first << " stands between the overhead camera and "
                              << entry.second << " of " << spots << " scoring spots";
        }
    }
}
