// The venue shapes leave out what is never seen: the glows and pools of
// light are cut to the part of their picture that shows, and lie where the
// whole quad put that picture; the room leaves out the wall behind the back
// bar, and nothing of it that a camera anywhere in the room could see.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/ts_shape.h"
#include "tests/datakit/venue_data.h"
#include "tools/datakit/kit_scene.h"
#include "tools/datakit/venue_build.h"

namespace {

// A shape's triangles (three vertices of position and texture coordinates).
struct ShapeTriangles {
    std::vector<float> mPos;  // nine floats a triangle
    std::vector<float> mUV;   // six floats a triangle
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
                    for (int a = 0; a < 2; a++) p_out->mUV.push_back(mesh.mpUVs ? mesh.mpUVs[v * 2 + a] : 0.f);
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

bool in_uv(const ShapeTriangles& t, float u, float v)
{
    for (size_t i = 0; i + 6 <= t.mUV.size(); i += 6)
        if (in_triangle_2d(&t.mUV[i], &t.mUV[i + 2], &t.mUV[i + 4], u, v)) return true;
    return false;
}

// The whole quad of an added picture: corners a, b, d as kit_mesh_quad gets
// them (the picture's bottom-left, bottom-right and top-left).
struct GlowQuad {
    const char* mpShape;
    const char* mpPicture;
    float mA[3], mB[3], mD[3];
};

const GlowQuad kGlowQuads[] = {
    { "lamp_glow.dts", "lamp_glow.png", { -0.32f, -0.32f, 0.f }, { 0.32f, -0.32f, 0.f }, { -0.32f, 0.32f, 0.f } },
    { "light_pool.dts", "light_pool.png", { 0.6f, 0.f, -0.8f }, { -0.6f, 0.f, -0.8f }, { 0.6f, 0.f, 0.8f } },
};

}  // namespace

// Every texel with alpha, with the texels round it that linear filtering
// blends it into, lies within the cut shape; each vertex lies where the
// whole quad puts its texture coordinates, facing the same way; and the cut
// leaves out a good part of the quad.
TEST(VenueGlows, TheirCutQuadsHoldEveryTexelThatShowsWhereTheWholeQuadPutIt)
{
    VenueDataDir dir;
    ASSERT_TRUE(dir.ok());
    for (const char* p_venue : gVenueNames) {
        for (const GlowQuad& quad : kGlowQuads) {
            const std::string folder = std::string("data/models/venues/") + p_venue + "/";
            SCOPED_TRACE(folder + quad.mpShape);
            ShapeTriangles t;
            ASSERT_TRUE(read_triangles(folder + quad.mpShape, &t));
            int w = 0, h = 0;
            std::vector<unsigned char> rgba;
            ASSERT_TRUE(venue_read_png(folder + quad.mpPicture, &w, &h, &rgba));

            float e1[3], e2[3], normal[3];
            for (int k = 0; k < 3; k++) {
                e1[k] = quad.mB[k] - quad.mA[k];
                e2[k] = quad.mD[k] - quad.mA[k];
            }
            // The front of the quad a-b-c-d (counter-clockwise): (b - a) x (d - a).
            normal[0] = e1[1] * e2[2] - e1[2] * e2[1];
            normal[1] = e1[2] * e2[0] - e1[0] * e2[2];
            normal[2] = e1[0] * e2[1] - e1[1] * e2[0];
            float area = 0.f;
            for (size_t i = 0, tri = 0; i + 9 <= t.mPos.size(); i += 9, tri++) {
                for (int corner = 0; corner < 3; corner++) {
                    const float u = t.mUV[tri * 6 + corner * 2], v = t.mUV[tri * 6 + corner * 2 + 1];
                    for (int k = 0; k < 3; k++)
                        EXPECT_NEAR(t.mPos[i + corner * 3 + k], quad.mA[k] + u * e1[k] + (1.f - v) * e2[k], 1e-4f);
                }
                const float* p = &t.mPos[i];
                float f1[3], f2[3];
                for (int k = 0; k < 3; k++) {
                    f1[k] = p[3 + k] - p[k];
                    f2[k] = p[6 + k] - p[k];
                }
                const float n[3] = { f1[1] * f2[2] - f1[2] * f2[1], f1[2] * f2[0] - f1[0] * f2[2],
                                     f1[0] * f2[1] - f1[1] * f2[0] };
                EXPECT_GT(n[0] * normal[0] + n[1] * normal[1] + n[2] * normal[2], 0.f) << "triangle " << tri;
                const float* q = &t.mUV[tri * 6];
                area += 0.5f * fabsf((q[2] - q[0]) * (q[5] - q[1]) - (q[4] - q[0]) * (q[3] - q[1]));
            }
            EXPECT_LT(area, 0.85f) << "the quad is cut to its picture";

            int lit = 0, outside = 0;
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    if (rgba[((size_t)y * (size_t)w + (size_t)x) * 4 + 3] == 0) continue;
                    lit++;
                    for (int corner = 0; corner < 4; corner++) {
                        const float u = std::min(1.f, std::max(0.f, ((float)x + 0.5f + ((corner & 1) ? 1.f : -1.f)) / (float)w));
                        const float v = std::min(1.f, std::max(0.f, ((float)y + 0.5f + ((corner & 2) ? 1.f : -1.f)) / (float)h));
                        if (!in_uv(t, u, v)) outside++;
                    }
                }
            EXPECT_GT(lit, w * h / 3) << "the picture has its glow";
            EXPECT_EQ(outside, 0) << "texels that show lie outside the cut shape";
        }
    }
}

namespace {

// The room's inside faces: a point of a wall is covered when a room
// triangle in that wall's plane holds it.
bool room_covers(const ShapeTriangles& room, int axis, float plane, float s, float t)
{
    // The two other axes, in order.
    const int sa = axis == 0 ? 2 : 0, ta = 1;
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
