// The venue rooms leave out what is never seen: the wall behind the back
// bar, and nothing of the walls that an eye anywhere in the room could see;
// the floor under the table (in the room and in the table's shadow), and
// nothing of it that a game camera could see past the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/pucks/game_cameras.h"
#include "game/pucks/puck_camera.h"
#include "game/scene/scene_manager.h"
#include "platform/engine/ts_shape.h"
#include "sim/sim_table.h"
#include "tests/datakit/venue_data.h"
#include "tools/datakit/kit_scene.h"
#include "tools/datakit/venue_build.h"

namespace {

// A shape's triangles.
struct ShapeTriangles {
    std::vector<float> mPos;  // nine floats a triangle
};

bool read_triangles(const std::string& path, ShapeTriangles* p_out)
{
    TSShape* p_shape = venue_read_shape(path);
    if (p_shape == nullptr) return false;
    for (int m = 0; m < p_shape->mMeshCount; m++) {
        const TSMesh& mesh = p_shape->mpMeshes[m];
        for (int g = 0; g < mesh.mGroupCount; g++) {
            const TSMeshGroup& group = mesh.mpGroups[g];
            const bool b_strip = group.mDrawType == 0x0005;  // GL_TRIANGLE_STRIP
            for (int i = 0; i + 2 < group.mCount; i += b_strip ? 1 : 3) {
                for (int k = 0; k < 3; k++) {
                    const unsigned v = mesh.mpIndices[group.mStart + i + k];
                    for (int a = 0; a < 3; a++) p_out->mPos.push_back(mesh.mpVerts[v * 3 + a]);
                }
            }
        }
    }
    ts_shape_free(p_shape);
    return !p_out->mPos.empty();
}

// Whether (u, v) lies in the triangle (2D points a, b, c), edges included.
bool in_triangle_2d(const float* a, const float* b, const float* c, float u, float v)
{
    const float eps = 1e-5f;
    const float d1 = (b[0] - a[0]) * (v - a[1]) - (b[1] - a[1]) * (u - a[0]);
    const float d2 = (c[0] - b[0]) * (v - b[1]) - (c[1] - b[1]) * (u - b[0]);
    const float d3 = (a[0] - c[0]) * (v - c[1]) - (a[1] - c[1]) * (u - c[0]);
    const bool b_neg = d1 < -eps || d2 < -eps || d3 < -eps;
    const bool b_pos = d1 > eps || d2 > eps || d3 > eps;
    return !(b_neg && b_pos);
}

// The room's inside faces: a point of a wall is covered when a room
// triangle in that wall's plane holds it.
bool room_covers(const ShapeTriangles& room, int axis, float plane, float s, float t)
{
    // The two other axes: (z, y) for x, (x, z) for y, (x, y) for z.
    const int sa = axis == 0 ? 2 : 0, ta = axis == 1 ? 2 : 1;
    for (size_t i = 0; i + 9 <= room.mPos.size(); i += 9) {
        const float* p = &room.mPos[i];
        if (fabsf(p[axis] - plane) > 1e-3f || fabsf(p[3 + axis] - plane) > 1e-3f || fabsf(p[6 + axis] - plane) > 1e-3f)
            continue;
        const float a[2] = { p[sa], p[ta] }, b[2] = { p[3 + sa], p[3 + ta] }, c[2] = { p[6 + sa], p[6 + ta] };
        if (in_triangle_2d(a, b, c, s, t)) return true;
    }
    return false;
}

struct Occluder {
    std::vector<float> mPos;
    std::vector<float> mLo, mHi;  // three floats a triangle: its box
};

bool segment_blocked(const float* p, const float* q, const Occluder& o)
{
    float lo[3], hi[3];
    for (int k = 0; k < 3; k++) {
        lo[k] = std::min(p[k], q[k]);
        hi[k] = std::max(p[k], q[k]);
    }
    for (size_t i = 0, tri = 0; i + 9 <= o.mPos.size(); i += 9, tri++) {
        bool b_apart = false;
        for (int k = 0; k < 3 && !b_apart; k++)
            b_apart = o.mHi[tri * 3 + k] < lo[k] || o.mLo[tri * 3 + k] > hi[k];
        if (b_apart) continue;
        if (venue_segment_hits_triangle(p, q, &o.mPos[i], &o.mPos[i + 3], &o.mPos[i + 6], false) >= 0.f) return true;
    }
    return false;
}

}  // namespace

// Each wall, sampled every 5 cm: where the room leaves it out, the bar
// stands between that spot and every eye in the room (a grid over the room
// from the floor to near the ceiling, the play cameras over and behind the
// table, and the overhead camera of the last shot's view above the
// ceiling). Every venue leaves out a part of a wall.
TEST(VenueRoom, LeavesOutOnlyWallThatTheBarHidesFromEveryEye)
{
    VenueDataDir dir;
    ASSERT_TRUE(dir.ok());
    const float F = KIT_FLOOR_Y, W = VENUE_HALF_WIDTH;
    std::vector<std::vector<float>> eyes = { { 0.f, 5.f, 0.f } };
    for (float x : { -3.6f, -1.8f, -0.4f, 0.f, 0.4f, 1.8f, 3.6f })
        for (float y : { F + 0.3f, 0.35f, 0.7f, 1.3f, 2.1f })
            for (float z : { -7.f, -4.5f, -2.f, 0.5f, 3.f })
                eyes.push_back({ x, y, z });
    for (const char* p_venue : gVenueNames) {
        SCOPED_TRACE(p_venue);
        const std::string folder = std::string("data/models/venues/") + p_venue + "/";
        ShapeTriangles room, bar;
        ASSERT_TRUE(read_triangles(folder + "room.dts", &room));
        ASSERT_TRUE(read_triangles(folder + "bar.dts", &bar));
        Occluder occluder;
        occluder.mPos = bar.mPos;
        for (size_t i = 0; i + 9 <= bar.mPos.size(); i += 9)
            for (int k = 0; k < 3; k++) {
                occluder.mLo.push_back(std::min({ bar.mPos[i + k], bar.mPos[i + 3 + k], bar.mPos[i + 6 + k] }));
                occluder.mHi.push_back(std::max({ bar.mPos[i + k], bar.mPos[i + 3 + k], bar.mPos[i + 6 + k] }));
            }
        // Eyes inside the bar's own box (behind its counter) are not in the room.
        float bar_lo[3] = { 1e9f, 1e9f, 1e9f }, bar_hi[3] = { -1e9f, -1e9f, -1e9f };
        for (size_t i = 0; i + 3 <= bar.mPos.size(); i += 3)
            for (int k = 0; k < 3; k++) {
                bar_lo[k] = std::min(bar_lo[k], bar.mPos[i + k]);
                bar_hi[k] = std::max(bar_hi[k], bar.mPos[i + k]);
            }
        // The walls: axis (0 x, 2 z) and plane.
        const struct {
            int mAxis;
            float mPlane, mFrom, mTo;
        } walls[4] = { { 0, W, VENUE_NEAR_Z, VENUE_FAR_Z }, { 0, -W, VENUE_NEAR_Z, VENUE_FAR_Z },
                       { 2, VENUE_FAR_Z, -W, W }, { 2, VENUE_NEAR_Z, -W, W } };
        int cut = 0, seen = 0;
        for (const auto& wall : walls) {
            for (float s = wall.mFrom + 0.025f; s < wall.mTo; s += 0.05f)
                for (float t = F + 0.025f; t < VENUE_CEILING_Y; t += 0.05f) {
                    if (room_covers(room, wall.mAxis, wall.mPlane, s, t)) continue;
                    cut++;
                    float spot[3];
                    spot[wall.mAxis] = wall.mPlane;
                    spot[wall.mAxis == 0 ? 2 : 0] = s;
                    spot[1] = t;
                    for (const auto& eye : eyes) {
                        bool b_in_bar = true;
                        for (int k = 0; k < 3; k++) b_in_bar = b_in_bar && eye[k] > bar_lo[k] && eye[k] < bar_hi[k];
                        if (b_in_bar) continue;
                        if (!segment_blocked(eye.data(), spot, occluder)) {
                            seen++;
                            ADD_FAILURE() << "the wall at (" << spot[0] << ", " << spot[1] << ", " << spot[2]
                                          << ") is left out but seen from (" << eye[0] << ", " << eye[1] << ", "
                                          << eye[2] << ")";
                            break;
                        }
                    }
                    if (seen > 5) return;
                }
        }
        EXPECT_GT(cut, 100) << "the wall behind the back bar is left out";
    }
}

namespace {

Occluder occluder_of(const std::vector<float>& triangles)
{
    Occluder o;
    o.mPos = triangles;
    for (size_t i = 0; i + 9 <= triangles.size(); i += 9)
        for (int k = 0; k < 3; k++) {
            o.mLo.push_back(std::min({ triangles[i + k], triangles[i + 3 + k], triangles[i + 6 + k] }));
            o.mHi.push_back(std::max({ triangles[i + k], triangles[i + 3 + k], triangles[i + 6 + k] }));
        }
    return o;
}

// Where the game's cameras put the eye: every camera of the play and the
// attract files and blends a quarter, half and three quarters of the way
// between two of them, following a puck anywhere along the table (over its
// middle and over either channel) and up to 30 cm behind its near end, the
// fixed overhead view, and the venues' own camera.
std::vector<std::vector<float>> game_camera_eyes(void)
{
    std::vector<PUCK_CAMERA> cameras;
    for (const char* p_file : { GAME_CAMERA_PLAY_FILE, GAME_CAMERA_ATTRACT_FILE }) {
        game_load_cameras(p_file);
        for (const PUCK_CAMERA& camera : g_camera_sets) cameras.push_back(camera);
        cameras.push_back(g_camera_after_shot);
        cameras.push_back(g_camera_after_round);
    }
    const size_t single = cameras.size();
    for (size_t a = 0; a < single; a++)
        for (size_t b = a + 1; b < single; b++) {
            if (cameras[a].mMode != cameras[b].mMode) continue;
            for (float t : { 0.25f, 0.5f, 0.75f }) {
                PUCK_CAMERA blend;
                puck_camera_lerp(&blend, &cameras[a], &cameras[b], t);
                cameras.push_back(blend);
            }
        }
    std::vector<std::vector<float>> eyes;
    const float xs[3] = { SIM_TABLE_DEFAULT_MIN_X - 0.14f, 0.f, SIM_TABLE_DEFAULT_MAX_X + 0.14f };
    std::vector<float> zs;
    for (float z = SIM_TABLE_DEFAULT_MIN_Z - 0.3f; z < SIM_TABLE_DEFAULT_MIN_Z + 1.2f; z += 0.1f) zs.push_back(z);
    for (float z = -2.f; z <= SIM_TABLE_DEFAULT_MAX_Z + PUCK_CAM_TARGET_Z_BEYOND; z += 0.5f) zs.push_back(z);
    for (PUCK_CAMERA camera : cameras)
        for (float x : xs)
            for (float z : zs) {
                const Vec4 point = { x, 0.f, z, 1.f };
                if (!puck_cam_pos_compute_all_paramters(&camera, &point)) continue;
                const std::vector<float> eye = { camera.EyePos.mX, camera.EyePos.mY, camera.EyePos.mZ };
                if (std::find(eyes.begin(), eyes.end(), eye) == eyes.end()) eyes.push_back(eye);
            }
    for (int v = 0; v < SCENEMGR_NUM_VENUES; v++) {
        const Vec4& pos = scenemgr_get_venue_by_index(v)->mCameraPos;
        eyes.push_back({ pos.mX, pos.mY, pos.mZ });
    }
    return eyes;
}

}  // namespace

// The room floor that a venue leaves out, sampled every 5 cm along its
// edges and every 20 cm inside, and the table's shadow's hole, lie under
// the table; the table (its body and playing surface, under every rule
// set) stands between each of those spots and every eye of the game's
// cameras, and has no parts under its apron over that floor (a point there
// is hidden when the floor under it is). Every venue leaves a part of the
// floor out, and the shadow's hole lies within it.
TEST(VenueTable, TheFloorLeftOutUnderTheTableIsHiddenFromEveryGameCamera)
{
    VenueDataDir dir;
    ASSERT_TRUE(dir.ok());
    const float F = KIT_FLOOR_Y;
    const std::vector<std::vector<float>> eyes = game_camera_eyes();
    ASSERT_GT(eyes.size(), 100u);
    std::vector<Occluder> tables;
    std::vector<ShapeTriangles> bodies;
    for (int rules = 0; rules < RULES_MAX; rules++) {
        ShapeTriangles table;
        const std::string folder = "data/models/tables/";
        ASSERT_TRUE(read_triangles(folder + (rules == RULES_BUMPER ? "table_body_bumper.dts" : "table_body.dts"), &table));
        bodies.push_back(table);
        ASSERT_TRUE(read_triangles(folder + "table_" + gVenueRules[rules] + "_surface.dts", &table)) << rules;
        tables.push_back(occluder_of(table.mPos));
    }
    for (const char* p_venue : gVenueNames) {
        SCOPED_TRACE(p_venue);
        ShapeTriangles room;
        ASSERT_TRUE(read_triangles(std::string("data/models/venues/") + p_venue + "/room.dts", &room));
        // The floor left out: its box, then the spots to look at.
        float lo[2] = { 1e9f, 1e9f }, hi[2] = { -1e9f, -1e9f };
        for (float z = -4.f; z < 4.f; z += 0.01f)
            for (float x = -1.f; x < 1.f; x += 0.01f) {
                if (room_covers(room, 1, F, x, z)) continue;
                lo[0] = std::min(lo[0], x);
                lo[1] = std::min(lo[1], z);
                hi[0] = std::max(hi[0], x);
                hi[1] = std::max(hi[1], z);
            }
        ASSERT_LT(lo[0], hi[0]) << "the room leaves out the floor under the table";
        ASSERT_LT(lo[1], hi[1]);
        std::vector<std::vector<float>> spots;
        for (float z = lo[1]; z <= hi[1] + 1e-4f; z += 0.05f)
            for (float x = lo[0]; x <= hi[0] + 1e-4f; x += 0.05f) {
                const bool b_edge = x - lo[0] < 0.05f || hi[0] - x < 0.05f || z - lo[1] < 0.05f || hi[1] - z < 0.05f;
                const bool b_inner = fmodf(x - lo[0] + 1e-4f, 0.2f) < 0.05f && fmodf(z - lo[1] + 1e-4f, 0.2f) < 0.05f;
                if (!b_edge && !b_inner) continue;
                EXPECT_FALSE(room_covers(room, 1, F, x, z)) << "the floor left out is one rectangle";
                spots.push_back({ x, F + 0.004f, z });
            }
        // Under the apron (0.30 below the surface) the table keeps nothing
        // over the floor left out: what stood there would be as hidden.
        for (const ShapeTriangles& body : bodies) {
            int under = 0;
            for (size_t i = 0; i + 3 <= body.mPos.size(); i += 3) {
                const float* p = &body.mPos[i];
                under += (p[1] < -0.301f && p[0] > lo[0] && p[0] < hi[0] && p[2] > lo[1] + 0.001f && p[2] < hi[1]) ? 1 : 0;
            }
            EXPECT_EQ(under, 0) << "parts of the table under the apron over the floor left out";
        }
        for (const Occluder& table : tables) {
            int seen = 0;
            for (const auto& spot : spots)
                for (const auto& eye : eyes)
                    if (!segment_blocked(eye.data(), spot.data(), table) && seen++ < 5)
                        ADD_FAILURE() << "the floor at (" << spot[0] << ", " << spot[2] << ") is left out but seen from ("
                                      << eye[0] << ", " << eye[1] << ", " << eye[2] << ")";
            EXPECT_EQ(seen, 0);
        }
        // The shadow's hole (x from -HoleRight to HoleLeft, z from -HoleBack
        // to HoleFront under the table at the origin) lies within it.
        for (const char* p_rules : gVenueRules) {
            const std::string file = std::string("data/scenes/") + p_venue + "_" + p_rules + ".og";
            parser_scope_push();
            venue_register_types();
            parser_parse_file(file.c_str());
            ParserVar* p_scene = parser_find_first_of_type("SCENE");
            ASSERT_NE(p_scene, nullptr) << file;
            std::vector<ParserVar*> lods;
            venue_find_records(p_scene, "SHADOW_OBJECT_LOD", &lods);
            int holes = 0;
            for (ParserVar* p_lod : lods) {
                float front = 0.f, back = 0.f, left = 0.f, right = 0.f;
                const int given = parser_var_get_float(&front, p_lod, "HoleFront") + parser_var_get_float(&back, p_lod, "HoleBack") +
                                  parser_var_get_float(&left, p_lod, "HoleLeft") + parser_var_get_float(&right, p_lod, "HoleRight");
                if (given == 0) continue;
                EXPECT_EQ(given, 4) << file;
                holes++;
                EXPECT_GE(-right, lo[0] - 0.011f) << file;
                EXPECT_LE(left, hi[0] + 0.011f) << file;
                EXPECT_GE(-back, lo[1] - 0.011f) << file;
                EXPECT_LE(front, hi[1] + 0.011f) << file;
            }
            EXPECT_EQ(holes, 1) << file << ": the table's shadow leaves out the floor under the table";
            parser_scope_pop();
        }
    }
}
