// Generator "venues": the six bar rooms and their scenes, one per rule set
// ("scenes/<venue>_<rules>.og"), and the five low-resolution scenes that the
// puck reflections are drawn from ("scenes/lowres_<rules>.og").
//
// Each venue is its own room: walls, floor and ceiling of its own surfaces
// and colours, a bar counter with a back bar of bottles (against the far
// wall or along the left wall), stools, high tables, pendant lamps over the
// table with their glow and the pools of light they throw, the venue's neon
// sign, decorations (windows, posters, screens, pennants, barrels, ...) and
// its regulars. A scene holds, in this order: the room (drawn first), the
// room as the polished table mirrors it (drawn only in the reflection), the
// table of the rule set (its surface is the scene's reflective floor), the
// bar, the decorations, stools and tables, the lamps (mirrored in the
// table), their glows and pools (added light, drawn last), the sign (fully
// lit, drawn last) and the crowd.
#include <cstdio>
#include <cstring>
#include <string>

#include "sim/sim_table.h"
#include "tools/datakit/datakit.h"
#include "tools/datakit/kit_image.h"
#include "tools/datakit/kit_mesh.h"
#include "tools/datakit/kit_og.h"
#include "tools/datakit/kit_scene.h"
#include "tools/datakit/kit_venue_parts.h"
#include "tools/datakit/venue_build.h"

static const float F = KIT_FLOOR_Y;

// ---------------------------------------------------------------------------
// The six venues

// Each venue's look, in the scene manager's venue order. A row gives, in
// the order of VenueTheme: name, sign (text, second line, face, neon,
// board); upper walls, wainscot and floor (surface, two colours each);
// ceiling and trim; the layout and the bar (front two colours, top, foot
// rail, shelf, four bottle tints); stools (seat, frame), lamps (style,
// shade) and the light's colour; decorations and the window view; the
// posters' texts and colours; the spectators (figure, x, z, yaw, idle
// speed).
static const VenueTheme sThemes[] = {
    {
        "redlounge", "RED LOUNGE", "COCKTAILS  -  SHUFFLEBOARD",
        KIT_FACE_SERIF_BOLD, 0xff2a4a, 0x140406,
        SURF_STRIPES, 0x8a1020, 0x5a0812,
        SURF_PANELS, 0x1a0a0a, 0x2a1014,
        SURF_BOARDS_ACROSS, 0x4a2014, 0x24100a,
        0x180808, 0x2a1410,
        LAYOUT_BAR_FAR, 0x1a0a0c, 0x6a0c18, 0x201818, 0xd0d4dc, 0x2a1410,
        {0xc02040, 0xe0a0c0, 0x8a2aa0, 0xf0e0e8},
        0xb01020, 0xc8ccd4, LAMP_DOME, 0xa01020, 0xff6070,
        DECOR_POSTERS | DECOR_MIRRORS | DECOR_JUKEBOX | DECOR_PLANTS,
        VIEW_CITY,
        {"JAZZ NIGHT", "COCKTAIL HOUR", "LIVE DJ"},
        {0x3a1a5a, 0xb08a20, 0x106a6a},
        {
            {"XXXgirl01", 1.25f, -1.7f, -75.f, 1.0f},
            {"XXXman01", -1.3f, -0.5f, 80.f, 0.95f},
            {"XXXgirl03", 1.45f, 1.3f, -100.f, 1.05f},
            {"XXXman04", -1.5f, 2.3f, 105.f, 0.9f},
            {"XXXGirlH1", 0.95f, 4.25f, 195.f, 1.1f},
            {"XXXMaleH1", -0.9f, 4.4f, 165.f, 1.0f},
            {"XXXman12", 2.9f, 3.6f, -40.f, 0.92f},
            {"XXXgirl11", -2.7f, -2.8f, 60.f, 1.08f},
        },
    },
    {
        "bigtex", "BIG TEX", "SALOON  *  EST. 1886",
        KIT_FACE_SERIF_BOLD, 0xffc020, 0x3a2010,
        SURF_PLANKS, 0xb88048, 0x7a4a22,
        SURF_BOARDS_ACROSS, 0x6a3a1a, 0x3a200c,
        SURF_PLANKS, 0x9a6a38, 0x5a3a18,
        0x4a2a14, 0x4a2a10,
        LAYOUT_BAR_SIDE, 0x5a3414, 0x8a5a2a, 0x6a4020, 0xc89a40, 0x5a3414,
        {0xb06a20, 0x6a3a10, 0x30602a, 0xd0a060},
        0x6a3a1a, 0x3a2410, LAMP_LANTERN, 0x3a2a1a, 0xffb040,
        DECOR_WINDOWS | DECOR_STAR | DECOR_POSTERS | DECOR_BARRELS,
        VIEW_DUSK,
        {"RODEO FRIDAY", "BBQ RIBS", "LINE DANCING"},
        {0x8a2010, 0x3a2a1a, 0x1a3a6a},
        {
            {"XXXman02", 1.2f, -2.0f, -70.f, 0.9f},
            {"XXXman03", -1.25f, -1.0f, 75.f, 1.0f},
            {"XXXgirl04", -1.4f, 1.6f, 100.f, 1.05f},
            {"XXXMaleH2", 1.1f, 0.2f, -95.f, 1.1f},
            {"XXXman15", 0.8f, 4.4f, 190.f, 0.95f},
            {"XXXgirl02", -1.0f, 4.2f, 160.f, 1.0f},
            {"XXXman14", -2.8f, 3.0f, 120.f, 1.02f},
        },
    },
    {
        "omalleys", "O'MALLEY'S", "IRISH PUB",
        KIT_FACE_SERIF_BOLD, 0x40ff60, 0x0a2010,
        SURF_PLAIN, 0x1e5a30, 0x0a2a14,
        SURF_PANELS, 0x4a2410, 0x5e3018,
        SURF_BOARDS_ACROSS, 0x6a4020, 0x3a200c,
        0x3a3424, 0x3a1c0c,
        LAYOUT_BAR_FAR, 0x3a1a0a, 0x5a2a12, 0x4a2210, 0xd0a040, 0x3a1a0a,
        {0x1a6a2a, 0x8a4a10, 0x201008, 0xd0c080},
        0x1a5a2a, 0x3a1a0a, LAMP_CONE, 0x1a7a3a, 0xffd890,
        DECOR_SHAMROCK | DECOR_DARTBOARD | DECOR_POSTERS | DECOR_WINDOWS | DECOR_BOOTHS,
        VIEW_STREET,
        {"LIVE FOLK", "QUIZ NIGHT", "IRISH STEW"},
        {0x1a4a2a, 0x6a4a10, 0x5a1a10},
        {
            {"XXXman01", 1.3f, -1.5f, -80.f, 1.0f},
            {"XXXgirl13", -1.2f, -2.2f, 70.f, 1.05f},
            {"XXXman12", -1.45f, 0.9f, 95.f, 0.9f},
            {"XXXgirl02", 1.35f, 2.1f, -105.f, 1.0f},
            {"XXXGirlH2", 0.9f, 4.3f, 200.f, 0.95f},
            {"XXXman03", -0.85f, 4.35f, 160.f, 1.1f},
            {"XXXMaleH1", -2.9f, 3.8f, 40.f, 1.0f},
            {"XXXman04", 2.7f, -0.8f, -60.f, 0.97f},
        },
    },
    {
        "thedugout", "THE DUGOUT", "SPORTS BAR & GRILL",
        KIT_FACE_SANS_BOLD, 0xf0f4ff, 0x102050,
        SURF_PLAIN, 0x1c2c6a, 0x0c1438,
        SURF_STRIPES, 0xb01c1c, 0xe8e8e8,
        SURF_CARPET, 0x2a6a2a, 0x3a8a3a,
        0x2a2a30, 0x18181c,
        LAYOUT_BAR_SIDE, 0x1a2a5a, 0x2a3a8a, 0xb08a5a, 0xc8ccd4, 0x8a6a40,
        {0x603010, 0x2a5a2a, 0xd0d0d0, 0xb02020},
        0x1a3aa0, 0xc8ccd4, LAMP_CONE, 0xe8e8e8, 0xe0f0ff,
        DECOR_TVS | DECOR_PENNANTS | DECOR_POSTERS | DECOR_JUKEBOX,
        VIEW_NIGHT,
        {"GAME DAY", "WINGS 2 FOR 1", "GO TEAM"},
        {0xb01c1c, 0x1c2c6a, 0x208a30},
        {
            {"XXXman14", 1.2f, -1.9f, -75.f, 1.05f},
            {"XXXman02", -1.3f, -1.2f, 80.f, 0.95f},
            {"XXXgirl03", -1.4f, 1.4f, 100.f, 1.0f},
            {"XXXman15", 1.15f, 0.6f, -95.f, 1.1f},
            {"XXXgirl01", 0.85f, 4.3f, 195.f, 0.9f},
            {"XXXMaleH2", -0.95f, 4.45f, 165.f, 1.0f},
            {"XXXman01", -2.8f, 2.2f, 110.f, 1.03f},
            {"XXXGirlH2", -2.6f, -2.6f, 70.f, 0.96f},
        },
    },
    {
        "theloft", "THE LOFT", "",
        KIT_FACE_CONDENSED_BOLD, 0x60d8ff, 0x18181a,
        SURF_BRICKS, 0x9a4028, 0xb0a89a,
        SURF_BRICKS, 0x8a3820, 0xa09888,
        SURF_CONCRETE, 0x8a8a86, 0x505050,
        0x202226, 0x202020,
        LAYOUT_BAR_FAR, 0x303236, 0x7a5a3a, 0x8a6a48, 0x505458, 0x303236,
        {0x2a6aa0, 0xd0d8e0, 0x9a6a2a, 0x3a8a5a},
        0x1a1a1a, 0x303030, LAMP_CAGE, 0x202020, 0xffc870,
        DECOR_WINDOWS | DECOR_PLANTS | DECOR_POSTERS,
        VIEW_CITY,
        {"ART SHOW", "OPEN MIC", "CRAFT BEER"},
        {0xe0e0d0, 0x202020, 0x2a6aa0},
        {
            {"XXXgirl11", 1.25f, -1.6f, -80.f, 1.0f},
            {"XXXman03", -1.25f, -0.9f, 75.f, 1.05f},
            {"XXXGirlH1", -1.5f, 2.0f, 105.f, 0.95f},
            {"XXXman04", 1.4f, 1.6f, -100.f, 1.0f},
            {"XXXgirl04", 1.0f, 4.35f, 190.f, 1.1f},
            {"XXXman15", -0.9f, 4.3f, 170.f, 0.92f},
            {"XXXgirl13", 2.8f, 3.4f, -50.f, 1.0f},
        },
    },
    {
        "whiskeythieves", "WHISKEY THIEVES", "FINE SPIRITS & OUTLAWS",
        KIT_FACE_SERIF_BOLD, 0xffa028, 0x1a0e06,
        SURF_PANELS, 0x2a180c, 0x3a2414,
        SURF_PLANKS, 0x24140a, 0x120a04,
        SURF_TILES, 0x2c2824, 0x4a4034,
        0x100a06, 0x1a0e06,
        LAYOUT_BAR_SIDE, 0x24140a, 0x3a2010, 0x8a4a20, 0xb87038, 0x24140a,
        {0xc07020, 0x8a4010, 0xe0a040, 0x5a2a08},
        0x5a2e14, 0x1a1a1a, LAMP_LANTERN, 0x8a4a20, 0xffa040,
        DECOR_BARRELS | DECOR_POSTERS | DECOR_BOOTHS,
        VIEW_NIGHT,
        {"WANTED", "REWARD $500", "RYE & BOURBON"},
        {0xc8b088, 0xb8a078, 0x3a2010},
        {
            {"XXXMaleH1", 1.2f, -1.8f, -75.f, 0.95f},
            {"XXXgirl02", -1.3f, -1.5f, 75.f, 1.0f},
            {"XXXman12", -1.45f, 1.2f, 100.f, 1.05f},
            {"XXXgirl13", 1.3f, 0.9f, -100.f, 1.0f},
            {"XXXman01", 0.9f, 4.3f, 195.f, 1.1f},
            {"XXXGirlH2", -0.9f, 4.4f, 165.f, 0.9f},
            {"XXXman02", -2.9f, 3.0f, 90.f, 1.0f},
            {"XXXgirl01", -2.6f, -2.9f, 60.f, 1.04f},
        },
    },
};

// ---------------------------------------------------------------------------
// Scenes

#define BLOB_DIR KIT_DATA(KIT_DIR_SHADOWS)

void kit_shadow_add_blob(ParserVar* p_kind, float radius)
{
    kit_scene_shadow(p_kind, BLOB_DIR, KIT_SHADOW_BLOB, true, radius, radius, radius, radius, F + 0.003f);
}

static ParserVar* venue_object(ParserVar* p_scene, const char* p_name, const std::string& dir, const char* p_shape,
                               const char* const* p_flags, float x, float y, float z, float yaw)
{
    ParserVar* p_object = kit_scene_object(p_scene, p_name, x, y, z, 0.f, yaw, 0.f);
    kit_scene_graphics(kit_scene_kind(p_object), dir.c_str(), p_shape, p_flags);
    return p_object;
}

static void venue_add_stool(ParserVar* p_scene, const std::string& dir, const char* p_name, float x, float z, float yaw)
{
    ParserVar* p_object = venue_object(p_scene, p_name, dir, "stool.dts", nullptr, x, F, z, yaw);
    kit_shadow_add_blob(kit_scene_kind(p_object), 0.3f);
}

static ParserVar* venue_scene(const VenueTheme* p_theme, int rules)
{
    static const char* const sFirst[] = { "DRAW_FIRST", nullptr };
    static const char* const sMirrorOnly[] = { "REFLECTS_ONLY", nullptr };
    static const char* const sMirrored[] = { "REFLECTS", nullptr };
    static const char* const sGlow[] = { "ADDITIVE_BLENDING", "REFLECTS", "DRAW_LAST", nullptr };
    static const char* const sPool[] = { "ADDITIVE_BLENDING", "DRAW_LAST", nullptr };
    static const char* const sSign[] = { "FULL_LIGHT", "DRAW_LAST", nullptr };
    std::string name = std::string(p_theme->mpName) + "_" + kit_rules_word(rules);
    std::string dir = venue_data_dir(p_theme);
    ParserVar* p_scene = kit_og_record("SCENE", name.c_str());
    kit_og_string(p_scene, "Name", name.c_str());

    venue_object(p_scene, "room", dir, "room.dts", sFirst, 0.f, 0.f, 0.f, 0.f);
    venue_object(p_scene, "room_reflection", dir, "room_reflection.dts", sMirrorOnly, 0.f, 0.f, 0.f, 0.f);
    kit_table_add_objects(p_scene, rules, false);
    venue_object(p_scene, "bar", dir, "bar.dts", nullptr, 0.f, 0.f, 0.f, 0.f);
    venue_object(p_scene, "decor", dir, "decor.dts", nullptr, 0.f, 0.f, 0.f, 0.f);

    float stools[8][3];
    int n = venue_stool_spots(p_theme, stools, 8);
    for (int i = 0; i < n; i++) {
        char stool[32];
        snprintf(stool, sizeof stool, "bar_stool%d", i + 1);
        venue_add_stool(p_scene, dir, stool, stools[i][0], stools[i][1], stools[i][2] + (float)(i * 37 % 50));
    }
    // Two high tables with their stools by the walls.
    const float tables[2][2] = { { -2.7f, -1.0f }, { 2.8f, -3.4f } };
    for (int i = 0; i < 2; i++) {
        char table[32], stool[32];
        snprintf(table, sizeof table, "high_table%d", i + 1);
        ParserVar* p_table = venue_object(p_scene, table, dir, "bar_table.dts", nullptr, tables[i][0], F, tables[i][1], 0.f);
        kit_shadow_add_blob(kit_scene_kind(p_table), 0.45f);
        for (int k = 0; k < 2; k++) {
            snprintf(stool, sizeof stool, "table_stool%d", i * 2 + k + 1);
            float dz = k == 0 ? -0.55f : 0.55f;
            venue_add_stool(p_scene, dir, stool, tables[i][0] + (i == 0 ? -0.25f : 0.25f), tables[i][1] + dz, (float)(k * 90));
        }
    }
    // Lamps over the table, each with its glow and its pool of light.
    float lamp_xz[4][2];
    int lamps = venue_lamp_spots(lamp_xz, 4);
    for (int i = 0; i < lamps; i++) {
        char lamp[32], glow[32], pool[32];
        snprintf(lamp, sizeof lamp, "lamp%d", i + 1);
        snprintf(glow, sizeof glow, "lamp_glow%d", i + 1);
        snprintf(pool, sizeof pool, "light_pool%d", i + 1);
        const float x = lamp_xz[i][0], z = lamp_xz[i][1];
        venue_object(p_scene, lamp, dir, "lamp.dts", sMirrored, x, VENUE_LAMP_Y, z, 0.f);
        ParserVar* p_glow = venue_object(p_scene, glow, dir, "lamp_glow.dts", sGlow, x, VENUE_LAMP_Y - 0.05f, z, 0.f);
        // The glows share one shape, so its first object gives the shape's
        // orientation for all of them.
        if (i == 0) kit_scene_graphics_orient(kit_scene_kind(p_glow)->mpList, "LOOK_AT_CAMERA");
        // The pool of light lies on the table, under the lamp's cone.
        venue_object(p_scene, pool, dir, "light_pool.dts", sPool, 0.f, 0.004f, z, 0.f);
    }
    float sign_y = p_theme->mLayout == LAYOUT_BAR_FAR ? F + 1.55f : F + 1.75f;
    venue_object(p_scene, "sign", dir, "sign.dts", sSign, 0.f, sign_y, VENUE_FAR_Z - 0.01f, 0.f);
    for (const VenueCrowdSpot& spot : p_theme->mCrowd) {
        if (spot.mpFigure == nullptr) break;
        for (int figure = 0; figure < kit_crowd_figure_count(); figure++) {
            if (strcmp(kit_crowd_figure_name(figure), spot.mpFigure) == 0)
                kit_crowd_add_member(p_scene, figure, spot.mX, spot.mZ, spot.mYaw, spot.mSpeed);
        }
    }
    return p_scene;
}

// The scene that the puck reflections see: a plain room and the table.
static ParserVar* lowres_scene(int rules)
{
    static const char* const sFirst[] = { "DRAW_FIRST", nullptr };
    std::string name = std::string("lowres_") + kit_rules_word(rules);
    ParserVar* p_scene = kit_og_record("SCENE", name.c_str());
    kit_og_string(p_scene, "Name", name.c_str());
    ParserVar* p_room = kit_scene_object(p_scene, "room", 0.f, 0.f, 0.f, 0.f, 0.f, 0.f);
    kit_scene_graphics(kit_scene_kind(p_room), KIT_DATA(KIT_DIR_VENUES "lowres/"), "room.dts", sFirst);
    kit_table_add_objects(p_scene, rules, true);
    return p_scene;
}

static bool write_blob_shadow(DatakitContext* p_ctx)
{
    KitImage img;
    kit_image_init(&img, 32, 32, kit_rgb(0, 0.f));
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            float dx = ((float)x + 0.5f) / 16.f - 1.f, dy = ((float)y + 0.5f) / 16.f - 1.f;
            float d = dx * dx + dy * dy;
            kit_image_set(&img, x, y, kit_rgb(0, d < 1.f ? 0.55f * (1.f - d) : 0.f));
        }
    return kit_image_write(p_ctx, KIT_DIR_SHADOWS KIT_SHADOW_BLOB, &img, true);
}

static bool datakit_venues(DatakitContext* p_ctx)
{
    bool b_ok = write_blob_shadow(p_ctx);
    b_ok = venue_write_lowres_room(p_ctx) && b_ok;
    kit_og_begin();
    for (const VenueTheme& theme : sThemes) {
        b_ok = venue_write_pictures(p_ctx, &theme) && b_ok;
        b_ok = venue_write_shapes(p_ctx, &theme) && b_ok;
        for (int rules = 0; rules < KIT_NUM_RULES; rules++) {
            std::string path = std::string(KIT_DIR_SCENES) + theme.mpName + "_" + kit_rules_word(rules) + ".og";
            b_ok = kit_og_write_file(p_ctx, path.c_str(), venue_scene(&theme, rules)) && b_ok;
        }
    }
    for (int rules = 0; rules < KIT_NUM_RULES; rules++) {
        std::string path = std::string(KIT_DIR_SCENES) + "lowres_" + kit_rules_word(rules) + ".og";
        b_ok = kit_og_write_file(p_ctx, path.c_str(), lowres_scene(rules)) && b_ok;
    }
    kit_og_end();
    return b_ok;
}

DATAKIT_GENERATOR(venues, datakit_venues);
