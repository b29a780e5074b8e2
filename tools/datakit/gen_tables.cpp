// Generator "tables": the shuffleboard table of each rule set, at the
// simulation's size and place, and its low-resolution twin for the puck
// reflections.
//
// The playing surface is the rectangle x -0.254..0.254, z -3.3528..3.3528 at
// y 0 (a separate shape per rule set, the scene's reflective floor), painted
// with the scoring zones of point_zones.h, the same zones the point maps
// give the scoring. Under Bumper rules the surface widens beside the table
// up to the rails (0.0945 beyond the edges for a puck's centre) and narrows
// back over 0.16 before the drop zone, as the puck motion has it.
//
// The body holds the channel: the gutter floor 0.0762 below the surface,
// the outer walls 0.138818 beside the table's sides and 0.260475 behind its
// far end with the two 45-degree corner walls 0.06 in front of the back
// corners, an open trough at the near end; then the cabinet's wooden sides
// and ends, a metal trim, the apron, legs and stretchers down to the room
// floor.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine/ts_material_list.h"
#include "sim/sim_table.h"
#include "tools/datakit/datakit.h"
#include "tools/datakit/kit_image.h"
#include "tools/datakit/kit_mesh.h"
#include "tools/datakit/kit_og.h"
#include "tools/datakit/kit_scene.h"
#include "tools/datakit/kit_venue_parts.h"
#include "tools/datakit/point_zones.h"

static const float sMinX = SIM_TABLE_DEFAULT_MIN_X;
static const float sMaxX = SIM_TABLE_DEFAULT_MAX_X;
static const float sMinZ = SIM_TABLE_DEFAULT_MIN_Z;
static const float sMaxZ = SIM_TABLE_DEFAULT_MAX_Z;
static const float sChannelY = -0.0762f;               // the channel floor
static const float sWallX = SIM_TABLE_DEFAULT_MAX_X + 0.138818f;  // channel side walls
static const float sWallZ = SIM_TABLE_DEFAULT_MAX_Z + 0.260475f;  // channel back wall
static const float sCornerInset = 0.06f;               // corner walls in front of the back corners
static const float sCabinetX = 0.47f;                  // outside of the cabinet sides
static const float sCabinetTop = 0.035f;               // top of the cabinet's side rails
static const float sNearTroughZ = SIM_TABLE_DEFAULT_MIN_Z - 0.26f;
static const float sCabinetNearZ = SIM_TABLE_DEFAULT_MIN_Z - 0.33f;
static const float sCabinetFarZ = SIM_TABLE_DEFAULT_MAX_Z + 0.33f;
static const float sApronY = -0.30f;
// Bumper: the wings reach the rails; they narrow over 0.16 to nothing at the
// drop zone D = MaxZ - 0.735 (slope 0.16 / 0.1245).
static const float sBumperWingX = SIM_TABLE_DEFAULT_MAX_X + 0.1245f;
static const float sBumperDropZ = SIM_TABLE_DEFAULT_MAX_Z - 0.735f;
static const float sBumperSlant = 0.16f;

enum {
    SURFACE_WIDTH = 128, SURFACE_HEIGHT = 2048,  // the playing surface picture
    LOWRES_SURFACE_WIDTH = 32, LOWRES_SURFACE_HEIGHT = 512,
};

#define TABLE_WOOD   "table_wood.png"
#define TABLE_GUTTER "table_gutter.png"
#define TABLE_TRIM   "table_trim.png"
#define TABLE_RAIL   "table_rail.png"
#define TABLE_WING   "table_wing.png"
#define TABLE_SHADOW "table_shadow.png"
#define LOWRES_DIR   KIT_DIR_TABLES "lowres/"
#define LOWRES_WOOD  "lowres_wood.png"
#define LOWRES_GUTTER "lowres_gutter.png"

static const unsigned WRAP = TS_MAT_S_WRAP | TS_MAT_T_WRAP;

// Titles painted at the near end of each surface.
static const char* const sRulesTitles[KIT_NUM_RULES] = { "LUCKY 13", "BUMPER", "PYRAMID", "PROFESSIONAL", "BEGINNER" };

// ---------------------------------------------------------------------------
// The painted surface

// Tints of the zones by their order on the table, and the line colour.
static const uint32_t sZoneTints[] = { 0xd8342c, 0x2c5fd8, 0xf0c020, 0x2ca050 };

// Pixel (column, row) of the surface picture lies at x = MaxX - ..., z =
// MaxZ - ...: the picture's top is the far end and its left the player's
// left (+x), as the player sees the table.
static void surface_pixel_pos(int w, int h, float col, float row, double* p_x, double* p_z)
{
    *p_x = (double)sMaxX - (double)col / (double)w * ((double)sMaxX - (double)sMinX);
    *p_z = (double)sMaxZ - (double)row / (double)h * ((double)sMaxZ - (double)sMinZ);
}

static void surface_xz_to_pixel(int w, int h, double x, double z, float* p_col, float* p_row)
{
    *p_col = (float)(((double)sMaxX - x) / ((double)sMaxX - (double)sMinX) * (double)w);
    *p_row = (float)(((double)sMaxZ - z) / ((double)sMaxZ - (double)sMinZ) * (double)h);
}

// The index of a zone's first appearance in the rule set's list: the tint.
static int zone_order(int rules, int points)
{
    int count = 0;
    const PointZone* p_zones = point_zones_get(rules, &count);
    for (int i = 0; i < count; i++) {
        if (p_zones[i].mPoints == points) return i;
    }
    return 0;
}

// Distance (in pixels, chamfer 3-4 / 3) of every pixel to the nearest pixel
// of another value: where a zone's number has the most room.
static void zone_room(const std::vector<int>& values, int w, int h, std::vector<float>* p_room)
{
    const float big = 1e9f;
    std::vector<float>& d = *p_room;
    d.assign(values.size(), big);
    auto at = [&](int x, int y) { return (size_t)y * (size_t)w + (size_t)x; };
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            int v = values[at(x, y)];
            bool b_edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            if (!b_edge) {
                b_edge = values[at(x - 1, y)] != v || values[at(x + 1, y)] != v || values[at(x, y - 1)] != v ||
                         values[at(x, y + 1)] != v;
            }
            if (b_edge) d[at(x, y)] = 0.f;
        }
    }
    for (int y = 1; y < h; y++)
        for (int x = 1; x < w - 1; x++) {
            float m = d[at(x, y)];
            m = std::min(m, d[at(x - 1, y)] + 1.f);
            m = std::min(m, d[at(x, y - 1)] + 1.f);
            m = std::min(m, d[at(x - 1, y - 1)] + 1.4142f);
            m = std::min(m, d[at(x + 1, y - 1)] + 1.4142f);
            d[at(x, y)] = m;
        }
    for (int y = h - 2; y >= 0; y--)
        for (int x = w - 2; x >= 1; x--) {
            float m = d[at(x, y)];
            m = std::min(m, d[at(x + 1, y)] + 1.f);
            m = std::min(m, d[at(x, y + 1)] + 1.f);
            m = std::min(m, d[at(x + 1, y + 1)] + 1.4142f);
            m = std::min(m, d[at(x - 1, y + 1)] + 1.4142f);
            d[at(x, y)] = m;
        }
}

static void paint_surface(KitImage* p_img, int rules, int w, int h)
{
    // The maple: light, finely grained along the table, lacquered.
    kit_image_init(p_img, w, h, kit_rgb(0xd6b47c));
    kit_image_wood(p_img, kit_rgb(0xdcbc86), kit_rgb(0xbf955a), 11 + rules, 5.f, true);
    kit_image_noise(p_img, 0.06f, 6.f, 23);

    std::vector<int> values((size_t)w * (size_t)h);
    for (int row = 0; row < h; row++) {
        for (int col = 0; col < w; col++) {
            double x = 0, z = 0;
            surface_pixel_pos(w, h, (float)col + 0.5f, (float)row + 0.5f, &x, &z);
            values[(size_t)row * (size_t)w + (size_t)col] = point_zones_points_at(rules, x, z);
        }
    }
    // Zone tints, then the lines where the points change.
    float line = std::max(1.f, (float)w / 64.f);
    for (int row = 0; row < h; row++) {
        for (int col = 0; col < w; col++) {
            int v = values[(size_t)row * (size_t)w + (size_t)col];
            if (v > 0) {
                KitColor tint = kit_rgb(sZoneTints[zone_order(rules, v) % 4], 0.28f);
                kit_image_blend(p_img, col, row, tint, 1.f);
            }
        }
    }
    KitColor ink = kit_rgb(0x1c140c, 0.85f);
    int reach = (int)ceilf(line * 0.5f);
    for (int row = 0; row < h; row++) {
        for (int col = 0; col < w; col++) {
            int v = values[(size_t)row * (size_t)w + (size_t)col];
            bool b_line = false;
            for (int dy = -reach; dy <= reach && !b_line; dy++) {
                for (int dx = -reach; dx <= reach && !b_line; dx++) {
                    int r = row + dy, c = col + dx;
                    if (r < 0 || c < 0 || r >= h || c >= w) continue;
                    b_line = values[(size_t)r * (size_t)w + (size_t)c] != v;
                }
            }
            if (b_line) kit_image_blend(p_img, col, row, ink, 1.f);
        }
    }
    // The near foul line, 6 feet from the near end, as on the far end.
    float col0 = 0, row_near = 0;
    surface_xz_to_pixel(w, h, 0.0, (double)sMinZ + 1.8288, &col0, &row_near);
    kit_image_rect(p_img, 0.f, row_near - line, (float)w, row_near + line, ink);

    // Each zone's number where the zone has the most room.
    std::vector<float> room;
    zone_room(values, w, h, &room);
    int count = 0;
    const PointZone* p_zones = point_zones_get(rules, &count);
    std::vector<int> done;
    for (int i = 0; i < count; i++) {
        int points = p_zones[i].mPoints;
        if (std::find(done.begin(), done.end(), points) != done.end()) continue;
        done.push_back(points);
        float best = 0.f;
        int best_col = 0, best_row = 0;
        for (int row = 0; row < h; row++) {
            for (int col = 0; col < w; col++) {
                size_t k = (size_t)row * (size_t)w + (size_t)col;
                // The middle of the table first when the room is the same.
                float score = room[k] - 0.001f * fabsf((float)col - (float)w * 0.5f);
                if (values[k] == points && score > best) {
                    best = score;
                    best_col = col;
                    best_row = row;
                }
            }
        }
        float height = std::min(best * 1.3f, (float)w * 0.38f);
        if (height < 5.f) continue;  // a band too thin to carry its number
        char text[8];
        snprintf(text, sizeof text, "%d", points);
        kit_image_text(p_img, text, (float)best_col + 0.5f, (float)best_row + 0.5f, height, kit_rgb(0x20140a, 0.9f),
                       KIT_FACE_SANS_BOLD, (float)w * 0.8f);
    }
    if (rules == RULES_LUCKY13) {
        // The target point of Lucky 13 in its ring.
        float col = 0, row = 0;
        surface_xz_to_pixel(w, h, 0.0, 2.82851, &col, &row);
        float r = 0.05f / ((sMaxX - sMinX) / (float)w);
        kit_image_ring(p_img, col, row, r, line * 1.5f, kit_rgb(0xb01010, 0.9f));
        kit_image_disc(p_img, col, row, line * 1.5f, kit_rgb(0xb01010, 0.9f));
    }
    // The rule set's title across the near end.
    float title_row = 0;
    surface_xz_to_pixel(w, h, 0.0, (double)sMinZ + 0.7, &col0, &title_row);
    kit_image_text(p_img, sRulesTitles[rules], (float)w * 0.5f, title_row, (float)w * 0.16f,
                   kit_rgb(0x7a1010, 0.55f), KIT_FACE_SERIF_BOLD, (float)w * 0.9f);
}

// ---------------------------------------------------------------------------
// Shapes

// The playing surface at y 0; the Bumper wings beside it.
static void build_surface(KitMesh* p_mesh, int rules, const char* p_material, bool b_lowres)
{
    kit_mesh_material(p_mesh, p_material, 0);
    const float uv[8] = { 0.f, 1.f, 1.f, 1.f, 1.f, 0.f, 0.f, 0.f };
    kit_mesh_quad_uv(p_mesh, { sMaxX, 0.f, sMinZ }, { sMinX, 0.f, sMinZ }, { sMinX, 0.f, sMaxZ }, { sMaxX, 0.f, sMaxZ },
                     uv);
    if (rules != RULES_BUMPER) return;
    kit_mesh_material(p_mesh, b_lowres ? LOWRES_WOOD : TABLE_WING, WRAP);
    const float slant_z = sBumperDropZ - sBumperSlant;
    for (int side = -1; side <= 1; side += 2) {
        float s = (float)side;
        // Wing corners (x, z): along the edge, out at the rail, to the slant.
        KitVec inner_near = { s * sMaxX, 0.f, sMinZ }, outer_near = { s * sBumperWingX, 0.f, sMinZ };
        KitVec outer_far = { s * sBumperWingX, 0.f, slant_z }, inner_far = { s * sMaxX, 0.f, sBumperDropZ };
        const float per_m = 2.f;
        float wing_uv[8] = { 0.f, 0.f, (sBumperWingX - sMaxX) * per_m, 0.f, (sBumperWingX - sMaxX) * per_m,
                             (slant_z - sMinZ) * per_m, 0.f, (sBumperDropZ - sMinZ) * per_m };
        if (side > 0) kit_mesh_quad_uv(p_mesh, inner_near, inner_far, outer_far, outer_near, wing_uv);
        else kit_mesh_quad_uv(p_mesh, inner_near, outer_near, outer_far, inner_far, wing_uv);
    }
}

static void build_body(KitMesh* p_mesh, bool b_bumper, bool b_lowres)
{
    const char* p_wood = b_lowres ? LOWRES_WOOD : TABLE_WOOD;
    const char* p_gutter = b_lowres ? LOWRES_GUTTER : TABLE_GUTTER;
    const float pm = 4.f;  // wood repeats every 25 cm
    // The playing slab's edges.
    kit_mesh_material(p_mesh, p_wood, WRAP);
    kit_mesh_box(p_mesh, { sMinX, sChannelY, sMinZ }, { sMaxX, 0.f, sMaxZ }, pm,
                 KIT_BOX_POS_X | KIT_BOX_NEG_X | KIT_BOX_POS_Z | KIT_BOX_NEG_Z);
    // Channel floors: both sides, the back trough and the near trough.
    kit_mesh_material(p_mesh, p_gutter, WRAP);
    const float gy = sChannelY;
    kit_mesh_box(p_mesh, { sMaxX, gy - 0.01f, sNearTroughZ }, { sWallX, gy, sWallZ }, pm, KIT_BOX_POS_Y);
    kit_mesh_box(p_mesh, { -sWallX, gy - 0.01f, sNearTroughZ }, { sMinX, gy, sWallZ }, pm, KIT_BOX_POS_Y);
    kit_mesh_box(p_mesh, { sMinX, gy - 0.01f, sMaxZ }, { sMaxX, gy, sWallZ }, pm, KIT_BOX_POS_Y);
    kit_mesh_box(p_mesh, { sMinX, gy - 0.01f, sNearTroughZ }, { sMaxX, gy, sMinZ }, pm, KIT_BOX_POS_Y);
    // The channel's walls, lined like the floor: the cabinet sides' inner
    // faces, the back wall, and the 45-degree corner walls.
    const float corner_d = sCornerInset / sqrtf(2.f);
    const float corner_sum = (sWallX - corner_d) + (sWallZ - corner_d);  // x + z on the corner wall
    const float side_end_z = corner_sum - sWallX;   // where a side wall meets its corner wall
    const float back_end_x = corner_sum - sWallZ;   // where the back wall meets it
    for (int side = -1; side <= 1; side += 2) {
        float s = (float)side;
        KitVec a = { s * sWallX, gy, sNearTroughZ }, b = { s * sWallX, gy, side_end_z };
        KitVec c = { s * sWallX, sCabinetTop, side_end_z }, d = { s * sWallX, sCabinetTop, sNearTroughZ };
        if (side > 0) kit_mesh_quad(p_mesh, a, b, c, d);  // faces -x
        else kit_mesh_quad(p_mesh, b, a, d, c);           // faces +x
        KitVec ca = { s * sWallX, gy, side_end_z }, cb = { s * back_end_x, gy, sWallZ };
        KitVec cc = { s * back_end_x, sCabinetTop, sWallZ }, cd = { s * sWallX, sCabinetTop, side_end_z };
        if (side > 0) kit_mesh_quad(p_mesh, ca, cb, cc, cd);
        else kit_mesh_quad(p_mesh, cb, ca, cd, cc);
    }
    kit_mesh_quad(p_mesh, { back_end_x, gy, sWallZ }, { -back_end_x, gy, sWallZ }, { -back_end_x, sCabinetTop, sWallZ },
                  { back_end_x, sCabinetTop, sWallZ });
    // The cabinet: wooden sides with their tops, the far end above the
    // back wall, the near end's low lip, the apron.
    kit_mesh_material(p_mesh, p_wood, WRAP);
    for (int side = -1; side <= 1; side += 2) {
        float s = (float)side;
        float x0 = side > 0 ? sWallX : -sCabinetX, x1 = side > 0 ? sCabinetX : -sWallX;
        unsigned faces = KIT_BOX_POS_Y | KIT_BOX_POS_Z | KIT_BOX_NEG_Z | KIT_BOX_NEG_Y |
                         (side > 0 ? KIT_BOX_POS_X : KIT_BOX_NEG_X);
        kit_mesh_box(p_mesh, { x0, sApronY, sCabinetNearZ }, { x1, sCabinetTop, sCabinetFarZ }, pm, faces);
        // The corner block's top between the corner wall and the cabinet.
        unsigned p1 = kit_mesh_vertex(p_mesh, { s * sWallX, sCabinetTop, side_end_z }, { 0.f, 1.f, 0.f }, 0.f, 0.f);
        unsigned p2 = kit_mesh_vertex(p_mesh, { s * back_end_x, sCabinetTop, sWallZ }, { 0.f, 1.f, 0.f }, 0.2f, 0.2f);
        unsigned p3 = kit_mesh_vertex(p_mesh, { s * sWallX, sCabinetTop, sWallZ }, { 0.f, 1.f, 0.f }, 0.f, 0.2f);
        if (side > 0) kit_mesh_triangle(p_mesh, p1, p2, p3);
        else kit_mesh_triangle(p_mesh, p2, p1, p3);
    }
    kit_mesh_box(p_mesh, { -sWallX, sApronY, sWallZ }, { sWallX, sCabinetTop, sCabinetFarZ }, pm,
                 KIT_BOX_POS_Y | KIT_BOX_POS_Z | KIT_BOX_NEG_Y);
    kit_mesh_box(p_mesh, { -sWallX, sApronY, sCabinetNearZ }, { sWallX, gy + 0.03f, sNearTroughZ }, pm, KIT_BOX_ALL);
    kit_mesh_box(p_mesh, { -sCabinetX, sApronY, sCabinetNearZ }, { sCabinetX, sApronY + 0.01f, sCabinetFarZ }, pm,
                 KIT_BOX_NEG_Y);
    // Legs and the stretchers between them. Under the apron over the floor
    // that no camera sees (kit_table_unseen_floor) nothing is seen either,
    // and the table has no legs or stretchers there (its low-resolution
    // twin keeps them all).
    const float leg_z[4] = { -3.0f, -1.0f, 1.0f, 3.0f };
    const float leg_half = b_lowres ? 0.06f : 0.05f;
    float unseen_half_x = 0.f, unseen_z0 = 0.f, unseen_z1 = 0.f;
    kit_table_unseen_floor(&unseen_half_x, &unseen_z0, &unseen_z1);
    const float seen_to_z = b_lowres ? sCabinetFarZ : unseen_z0;
    for (int side = -1; side <= 1; side += 2) {
        float x = (float)side * 0.36f;
        for (float z : leg_z) {
            if (z - leg_half >= seen_to_z) continue;
            kit_mesh_box(p_mesh, { x - leg_half, KIT_FLOOR_Y + 0.03f, z - leg_half }, { x + leg_half, sApronY, z + leg_half },
                         pm, KIT_BOX_ALL & ~KIT_BOX_POS_Y);
        }
        if (!b_lowres) {
            kit_mesh_box(p_mesh, { x - 0.025f, -0.62f, -3.0f }, { x + 0.025f, -0.57f, std::min(3.0f, seen_to_z) }, pm,
                         KIT_BOX_ALL & ~(KIT_BOX_POS_Z | KIT_BOX_NEG_Z));
        }
    }
    if (b_lowres) return;
    // Metal: the trim along the channel walls' top edges and the feet.
    kit_mesh_material(p_mesh, TABLE_TRIM, WRAP);
    for (int side = -1; side <= 1; side += 2) {
        float s = (float)side;
        float x0 = side > 0 ? sWallX : -sWallX - 0.012f, x1 = x0 + 0.012f;
        kit_mesh_box(p_mesh, { x0, sCabinetTop, sCabinetNearZ }, { x1, sCabinetTop + 0.006f, side_end_z }, 8.f,
                     KIT_BOX_ALL & ~KIT_BOX_NEG_Y);
        for (float z : leg_z) {
            float x = s * 0.36f;
            if (z - 0.065f >= seen_to_z) continue;
            kit_mesh_box(p_mesh, { x - 0.065f, KIT_FLOOR_Y, z - 0.065f }, { x + 0.065f, KIT_FLOOR_Y + 0.03f, z + 0.065f },
                         8.f, KIT_BOX_ALL & ~KIT_BOX_NEG_Y);
        }
    }
    kit_mesh_box(p_mesh, { -back_end_x, sCabinetTop, sWallZ }, { back_end_x, sCabinetTop + 0.006f, sWallZ + 0.012f },
                 8.f, KIT_BOX_ALL & ~KIT_BOX_NEG_Y);
    if (!b_bumper) return;
    // Bumper: the rubber rails on the wings' outer edges, and the wings'
    // slanted ends down to the channel.
    kit_mesh_material(p_mesh, TABLE_RAIL, WRAP);
    const float slant_z = sBumperDropZ - sBumperSlant;
    for (int side = -1; side <= 1; side += 2) {
        float s = (float)side;
        float x0 = side > 0 ? sBumperWingX : -sWallX, x1 = side > 0 ? sWallX : -sBumperWingX;
        kit_mesh_box(p_mesh, { x0, 0.f, sNearTroughZ }, { x1, 0.03f, slant_z }, 6.f, KIT_BOX_ALL & ~KIT_BOX_NEG_Y);
        kit_mesh_material(p_mesh, p_wood, WRAP);
        KitVec a = { s * sBumperWingX, gy, slant_z }, b = { s * sMaxX, gy, sBumperDropZ };
        KitVec c = { s * sMaxX, 0.f, sBumperDropZ }, d = { s * sBumperWingX, 0.f, slant_z };
        if (side > 0) kit_mesh_quad(p_mesh, b, a, d, c);  // faces the drop zone
        else kit_mesh_quad(p_mesh, a, b, c, d);
        kit_mesh_material(p_mesh, TABLE_RAIL, WRAP);
    }
}

// ---------------------------------------------------------------------------
// Textures

static bool write_table_textures(DatakitContext* p_ctx)
{
    bool b_ok = true;
    KitImage img;
    // Dark walnut for the cabinet.
    kit_image_init(&img, 128, 128, kit_rgb(0x4a2a16));
    kit_image_wood(&img, kit_rgb(0x6b3f22), kit_rgb(0x2e180b), 5, 4.f, false);
    kit_image_noise(&img, 0.08f, 8.f, 3);
    b_ok = kit_image_write(p_ctx, KIT_DIR_TABLES TABLE_WOOD, &img, false) && b_ok;
    // Felt lining of the channel.
    kit_image_init(&img, 64, 64, kit_rgb(0x14301c));
    kit_image_noise(&img, 0.35f, 4.f, 9);
    b_ok = kit_image_write(p_ctx, KIT_DIR_TABLES TABLE_GUTTER, &img, false) && b_ok;
    // Brushed aluminium.
    kit_image_init(&img, 32, 32, kit_rgb(0xb8bcc4));
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            KitColor c = kit_scale(kit_rgb(0xc4c8d0), 0.85f + 0.25f * kit_hash(0, y, 4) + 0.05f * kit_hash(x, y, 5));
            kit_image_set(&img, x, y, c);
        }
    b_ok = kit_image_write(p_ctx, KIT_DIR_TABLES TABLE_TRIM, &img, false) && b_ok;
    // The bumper rails: black rubber with a red band.
    kit_image_init(&img, 32, 32, kit_rgb(0x151515));
    kit_image_rect(&img, 0.f, 12.f, 32.f, 20.f, kit_rgb(0xb01818));
    kit_image_noise(&img, 0.2f, 4.f, 6);
    b_ok = kit_image_write(p_ctx, KIT_DIR_TABLES TABLE_RAIL, &img, false) && b_ok;
    // The wings: maple like the surface.
    kit_image_init(&img, 64, 64, kit_rgb(0xe2c38c));
    kit_image_wood(&img, kit_rgb(0xe6c994), kit_rgb(0xcaa062), 31, 3.f, true);
    b_ok = kit_image_write(p_ctx, KIT_DIR_TABLES TABLE_WING, &img, false) && b_ok;
    // The table's shadow on the floor: a soft dark rectangle.
    kit_image_init(&img, 32, 128, kit_rgb(0x000000, 0.f));
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 32; x++) {
            float fx = fabsf(((float)x + 0.5f) / 16.f - 1.f), fy = fabsf(((float)y + 0.5f) / 64.f - 1.f);
            float ex = std::min(1.f, (1.f - fx) / 0.45f), ey = std::min(1.f, (1.f - fy) / 0.12f);
            kit_image_set(&img, x, y, kit_rgb(0x000000, 0.6f * std::max(0.f, ex) * std::max(0.f, ey)));
        }
    b_ok = kit_image_write(p_ctx, KIT_DIR_TABLES TABLE_SHADOW, &img, true) && b_ok;
    // Low resolution.
    kit_image_init(&img, 16, 16, kit_rgb(0x4a2a16));
    kit_image_noise(&img, 0.2f, 4.f, 5);
    b_ok = kit_image_write(p_ctx, LOWRES_DIR LOWRES_WOOD, &img, false) && b_ok;
    kit_image_init(&img, 8, 8, kit_rgb(0x14301c));
    b_ok = kit_image_write(p_ctx, LOWRES_DIR LOWRES_GUTTER, &img, false) && b_ok;
    return b_ok;
}

static std::string surface_texture_name(int rules, bool b_lowres)
{
    return std::string(b_lowres ? "lowres_" : "table_") + kit_rules_word(rules) + "_surface.png";
}

static std::string surface_shape_name(int rules) { return std::string("table_") + kit_rules_word(rules) + "_surface.dts"; }

static const char* body_shape_name(int rules) { return rules == RULES_BUMPER ? "table_body_bumper.dts" : "table_body.dts"; }

static bool datakit_tables(DatakitContext* p_ctx)
{
    bool b_ok = write_table_textures(p_ctx);
    for (int lowres = 0; lowres <= 1; lowres++) {
        const char* p_dir = lowres ? LOWRES_DIR : KIT_DIR_TABLES;
        for (int bumper = 0; bumper <= 1; bumper++) {
            KitMesh body;
            kit_mesh_init(&body);
            build_body(&body, bumper != 0, lowres != 0);
            std::string path = std::string(p_dir) + body_shape_name(bumper ? RULES_BUMPER : RULES_LUCKY13);
            b_ok = kit_shape_write_mesh(p_ctx, path.c_str(), &body) && b_ok;
        }
        for (int rules = 0; rules < KIT_NUM_RULES; rules++) {
            KitImage img;
            int w = lowres ? LOWRES_SURFACE_WIDTH : SURFACE_WIDTH, h = lowres ? LOWRES_SURFACE_HEIGHT : SURFACE_HEIGHT;
            paint_surface(&img, rules, w, h);
            std::string texture = surface_texture_name(rules, lowres != 0);
            b_ok = kit_image_write(p_ctx, (std::string(p_dir) + texture).c_str(), &img, false) && b_ok;
            KitMesh surface;
            kit_mesh_init(&surface);
            build_surface(&surface, rules, texture.c_str(), lowres != 0);
            b_ok = kit_shape_write_mesh(p_ctx, (std::string(p_dir) + surface_shape_name(rules)).c_str(), &surface) && b_ok;
        }
    }
    return b_ok;
}

DATAKIT_GENERATOR(tables, datakit_tables);

void kit_table_add_objects(ParserVar* p_scene, int rules, bool b_lowres)
{
    static const char* const sFloorFlags[] = { "REFLECTIVE_FLOOR", nullptr };
    const char* p_dir = b_lowres ? KIT_DATA(LOWRES_DIR) : KIT_DATA(KIT_DIR_TABLES);
    std::string surface = surface_shape_name(rules);
    ParserVar* p_surface = kit_scene_object(p_scene, "table_surface", 0.f, 0.f, 0.f, 0.f, 0.f, 0.f);
    kit_scene_graphics(kit_scene_kind(p_surface), p_dir, surface.c_str(), b_lowres ? nullptr : sFloorFlags);
    ParserVar* p_body = kit_scene_object(p_scene, "table_body", 0.f, 0.f, 0.f, 0.f, 0.f, 0.f);
    kit_scene_graphics(kit_scene_kind(p_body), p_dir, body_shape_name(rules), nullptr);
    if (!b_lowres) {
        // The shadow lies on the room floor: its height is absolute. Under
        // the cabinet it is never seen.
        ParserVar* p_lod = kit_scene_shadow(kit_scene_kind(p_body), KIT_DATA(KIT_DIR_TABLES), TABLE_SHADOW, true, 3.9f,
                                            3.9f, 0.75f, 0.75f, KIT_FLOOR_Y + 0.004f);
        float half_x = 0.f, z0 = 0.f, z1 = 0.f;
        kit_table_unseen_floor(&half_x, &z0, &z1);
        kit_scene_shadow_hole(p_lod, z1, -z0, half_x, half_x);
    }
}

// The floor under the cabinet, 2 cm in from its sides and far end, and
// 1.4 m in from its near end. A camera at height h above the table and d
// behind the cabinet's near end sees under the apron (0.48 above the floor)
// d * 0.48 / (h + 0.30) into the cabinet: the after-shot view of a puck at
// the near end of the table, and the blends into it, reach 0.93 m.
void kit_table_unseen_floor(float* p_half_x, float* p_z0, float* p_z1)
{
    *p_half_x = sCabinetX - 0.02f;
    *p_z0 = sCabinetNearZ + 1.4f;
    *p_z1 = sCabinetFarZ - 0.02f;
}
