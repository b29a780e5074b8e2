// Generator "pucks": the puck shapes, their object files, the chrome cube-map
// face, the team skins and the puck shadow.
//
// A puck is a chrome steel disc (radius 0.02923, 0.0254 high, its origin at
// the centre of its base, where the simulation's Vpos lies) with a coloured
// cap. Two materials: "silver.png", the chrome that carries the cube-map
// reflection, and "blue_puck.png", the cap: its top shows the whole skin
// (the decal on the team colour), its side band samples the skin's colour
// rim, so a team's skin "textures/<COLOUR><decal + 1>.png" (relative to the
// shape's folder, the colour word in capitals as the colour names give it)
// re-colours the whole cap. The one cap material serves both the skin swap
// and the cap's specular setting.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/sim_puck.h"
#include "sim/team.h"
#include "tools/datakit/datakit.h"
#include "tools/datakit/kit_image.h"
#include "tools/datakit/kit_puck_skin.h"
#include "tools/datakit/kit_mesh.h"
#include "tools/datakit/kit_og.h"
#include "tools/datakit/kit_scene.h"

#define PUCK_SHAPE        "puck.dts"
#define PUCK_SHAPE_LOWRES "puck_lowres.dts"
#define PUCK_CHROME       "silver.png"
#define PUCK_CAP          "blue_puck.png"
#define PUCK_CUBE_FACE    "chrome_64.png"
#define PUCK_SHADOW       "puck_shadow.png"

enum { PUCK_SKIN_SIZE = 128, PUCK_CUBE_FACE_SIZE = 64 };

static const float KIT_PUCK_PI = 3.14159265f;
static const float sRadius = SIM_PUCK_DEFAULT_RADIUS;
static const float sHeight = SIM_PUCK_DEFAULT_HEIGHT;
static const float sCapRadius = 0.0255f;
static const float sCapBase = 0.0185f;     // the cap stands on the chrome here
static const float sBevelFrom = 0.0160f;   // the chrome's top edge is bevelled
static const float sRimRadius = 0.46f;     // the skin's colour rim (fraction of the side)

// The team colours of the skins, by TEAM_COLOR.
static const uint32_t sTeamColours[TEAM_COLOR_MAX] = {
    0xc81e1e, 0x1e46c8, 0x1e9632, 0xf0c81e, 0x7f007f, 0xff5fff, 0x202020, 0xff7f00,
};

// ---------------------------------------------------------------------------
// Shape

// A flat ring facing up between two radii at height y.
static void puck_annulus(KitMesh* p_mesh, float r_in, float r_out, float y, int segments)
{
    std::vector<unsigned> in, out;
    for (int i = 0; i <= segments; i++) {
        float a = (float)i / (float)segments * 2.f * KIT_PUCK_PI;
        float c = cosf(a), s = sinf(a);
        in.push_back(kit_mesh_vertex(p_mesh, { r_in * c, y, r_in * s }, { 0.f, 1.f, 0.f }, 0.5f, 0.2f));
        out.push_back(kit_mesh_vertex(p_mesh, { r_out * c, y, r_out * s }, { 0.f, 1.f, 0.f }, 0.5f, 0.f));
    }
    for (int i = 0; i < segments; i++) {
        kit_mesh_triangle(p_mesh, out[(size_t)i], in[(size_t)i], in[(size_t)i + 1]);
        kit_mesh_triangle(p_mesh, out[(size_t)i], in[(size_t)i + 1], out[(size_t)i + 1]);
    }
}

// The cap's side band: its texture coordinates follow the skin's rim.
static void puck_cap_band(KitMesh* p_mesh, int segments)
{
    std::vector<unsigned> lo, hi;
    for (int i = 0; i <= segments; i++) {
        float a = (float)i / (float)segments * 2.f * KIT_PUCK_PI;
        float c = cosf(a), s = sinf(a);
        float u = 0.5f - sRimRadius * c, v = 0.5f - sRimRadius * s;
        KitVec n = { c, 0.f, s };
        lo.push_back(kit_mesh_vertex(p_mesh, { sCapRadius * c, sCapBase, sCapRadius * s }, n, u, v));
        hi.push_back(kit_mesh_vertex(p_mesh, { sCapRadius * c, sHeight, sCapRadius * s }, n, u, v));
    }
    for (int i = 0; i < segments; i++) {
        kit_mesh_triangle(p_mesh, lo[(size_t)i + 1], lo[(size_t)i], hi[(size_t)i]);
        kit_mesh_triangle(p_mesh, lo[(size_t)i + 1], hi[(size_t)i], hi[(size_t)i + 1]);
    }
}

static void build_puck(KitMesh* p_mesh, int segments, bool b_lowres)
{
    kit_mesh_material(p_mesh, PUCK_CHROME, 0);
    if (b_lowres) {
        kit_mesh_cylinder(p_mesh, sRadius, sRadius, 0.f, sCapBase, segments, true, false);
        puck_annulus(p_mesh, sCapRadius, sRadius, sCapBase, segments);
    } else {
        kit_mesh_cylinder(p_mesh, sRadius, sRadius, 0.f, sBevelFrom, segments, true, false);
        kit_mesh_cylinder(p_mesh, sRadius, sRadius - 0.002f, sBevelFrom, sCapBase, segments, false, false);
        puck_annulus(p_mesh, sCapRadius, sRadius - 0.002f, sCapBase, segments);
    }
    kit_mesh_material(p_mesh, PUCK_CAP, 0);
    puck_cap_band(p_mesh, segments);
    kit_mesh_disc(p_mesh, sCapRadius, sHeight, segments, false);
}

// ---------------------------------------------------------------------------
// Pictures

// The design of a decal in white over the cap's middle.
static void paint_decal(KitImage* p_img, int decal, KitColor ink, KitColor shade)
{
    const float c = (float)p_img->mWidth * 0.5f, r = (float)p_img->mWidth * 0.30f;
    static const char* const sOpponentLetters = "TWBZSMKU";
    switch (decal) {
    case DECAL_0:
        kit_image_disc(p_img, c, c, r * 0.35f, ink);
        break;
    case DECAL_1:
        kit_image_star(p_img, c + 1.f, c + 1.f, r, r * 0.42f, 5, 0.f, shade);
        kit_image_star(p_img, c, c, r, r * 0.42f, 5, 0.f, ink);
        break;
    case DECAL_2:
        kit_image_rect(p_img, c - r, c - r * 0.55f, c + r, c - r * 0.2f, ink);
        kit_image_rect(p_img, c - r, c + r * 0.2f, c + r, c + r * 0.55f, ink);
        break;
    case DECAL_3: {
        const float xy[8] = { c, c - r, c + r * 0.75f, c, c, c + r, c - r * 0.75f, c };
        kit_image_polygon(p_img, xy, 4, ink);
        break;
    }
    case DECAL_4:
        kit_image_ring(p_img, c, c, r * 0.85f, r * 0.18f, ink);
        kit_image_ring(p_img, c, c, r * 0.45f, r * 0.18f, ink);
        kit_image_disc(p_img, c, c, r * 0.12f, ink);
        break;
    case DECAL_5:
        kit_image_line(p_img, c - r * 0.8f, c + r * 0.1f, c, c - r * 0.6f, r * 0.28f, ink);
        kit_image_line(p_img, c, c - r * 0.6f, c + r * 0.8f, c + r * 0.1f, r * 0.28f, ink);
        kit_image_line(p_img, c - r * 0.8f, c + r * 0.7f, c, c, r * 0.28f, ink);
        kit_image_line(p_img, c, c, c + r * 0.8f, c + r * 0.7f, r * 0.28f, ink);
        break;
    case DECAL_6:
        kit_image_rect(p_img, c - r * 0.22f, c - r, c + r * 0.22f, c + r, ink);
        kit_image_rect(p_img, c - r, c - r * 0.22f, c + r, c + r * 0.22f, ink);
        break;
    case DECAL_7: {
        KitImage moon;
        kit_image_init(&moon, p_img->mWidth, p_img->mHeight, kit_rgb(0, 0.f));
        kit_image_disc(&moon, c, c, r * 0.9f, ink);
        // Cut the crescent out of the disc.
        for (int y = 0; y < moon.mHeight; y++)
            for (int x = 0; x < moon.mWidth; x++) {
                float d = hypotf((float)x + 0.5f - (c + r * 0.4f), (float)y + 0.5f - (c - r * 0.2f));
                if (d < r * 0.75f) {
                    KitColor k = kit_image_get(&moon, x, y);
                    k.mA *= std::min(1.f, std::max(0.f, d - r * 0.75f + 1.f));
                    kit_image_set(&moon, x, y, k);
                }
            }
        kit_image_draw(p_img, &moon, 0, 0);
        break;
    }
    default: {
        // A computer opponent: the first letter of the name in a shield.
        const float xy[10] = { c - r, c - r * 0.8f, c + r, c - r * 0.8f, c + r, c + r * 0.1f, c, c + r, c - r, c + r * 0.1f };
        kit_image_polygon(p_img, xy, 5, shade);
        const float in[10] = { c - r * 0.85f, c - r * 0.68f, c + r * 0.85f, c - r * 0.68f, c + r * 0.85f, c + r * 0.05f,
                               c, c + r * 0.85f, c - r * 0.85f, c + r * 0.05f };
        kit_image_polygon(p_img, in, 5, ink);
        char letter[2] = { sOpponentLetters[(decal - DECAL_TARVIK) % 8], '\0' };
        kit_image_text(p_img, letter, c, c - r * 0.02f, r * 0.95f, shade, KIT_FACE_SANS_BOLD);
        break;
    }
    }
}

static void paint_skin(KitImage* p_img, int colour, int decal, int size = PUCK_SKIN_SIZE)
{
    const float c = (float)size * 0.5f;
    KitColor base = kit_rgb(sTeamColours[colour]);
    kit_image_init(p_img, size, size, base);
    // A soft sheen towards the middle of the cap.
    kit_image_glow(p_img, c - (float)size * 0.08f, c - (float)size * 0.08f, (float)size * 0.5f,
                   kit_mix(base, kit_rgb(0xffffff), 0.35f));
    // The moulded ring between the rim and the decal.
    bool b_light = colour == YELLOW || colour == PINK;
    KitColor ink = b_light ? kit_rgb(0x1a1a1a) : kit_rgb(0xf4f4f4);
    KitColor shade = b_light ? kit_rgb(0xffffff, 0.8f) : kit_rgb(0x000000, 0.55f);
    kit_image_ring(p_img, c, c, (float)size * 0.40f, (float)size * 0.025f, ink);
    paint_decal(p_img, decal, ink, shade);
    // The rim that the cap's side band samples keeps the plain colour.
    kit_image_ring(p_img, c, c, (float)size * sRimRadius, (float)size * 0.06f, base);
}

void kit_puck_skin_paint(KitImage* p_img, int colour, int decal, int size)
{
    paint_skin(p_img, colour, decal, size);
}

static bool write_cube_face(DatakitContext* p_ctx)
{
    // What the chrome shows before the scene is drawn into it: warm lights
    // above, a dark room at the horizon, the table's wood below.
    KitImage img;
    const int n = PUCK_CUBE_FACE_SIZE;
    kit_image_init(&img, n, n, kit_rgb(0x202020));
    kit_image_vgradient(&img, 0.f, (float)n * 0.45f, kit_rgb(0xd8d4cc), kit_rgb(0x6a625a));
    kit_image_vgradient(&img, (float)n * 0.45f, (float)n * 0.55f, kit_rgb(0x2a2420), kit_rgb(0x1a1410));
    kit_image_vgradient(&img, (float)n * 0.55f, (float)n, kit_rgb(0x8a6238), kit_rgb(0xc99a5c));
    kit_image_glow(&img, (float)n * 0.3f, (float)n * 0.15f, (float)n * 0.22f, kit_rgb(0xffffff));
    kit_image_glow(&img, (float)n * 0.75f, (float)n * 0.22f, (float)n * 0.16f, kit_rgb(0xfff0d0));
    return kit_image_write(p_ctx, KIT_DIR_PUCKS PUCK_CUBE_FACE, &img, false);
}

static bool write_puck_pictures(DatakitContext* p_ctx)
{
    bool b_ok = write_cube_face(p_ctx);
    KitImage img;
    // The chrome's own texture: bright steel, darker at the foot.
    kit_image_init(&img, 32, 32, kit_rgb(0xd0d4d8));
    kit_image_vgradient(&img, 0.f, 32.f, kit_rgb(0xeef0f2), kit_rgb(0x8a9098));
    b_ok = kit_image_write(p_ctx, KIT_DIR_PUCKS PUCK_CHROME, &img, false) && b_ok;
    // The shadow under a puck.
    kit_image_init(&img, 32, 32, kit_rgb(0, 0.f));
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            float d = hypotf((float)x + 0.5f - 16.f, (float)y + 0.5f - 16.f) / 16.f;
            float a = d < 1.f ? 0.7f * (1.f - d * d) : 0.f;
            kit_image_set(&img, x, y, kit_rgb(0, a));
        }
    b_ok = kit_image_write(p_ctx, KIT_DIR_PUCKS PUCK_SHADOW, &img, true) && b_ok;
    // The skins, and the cap's own texture (the blue side's first skin).
    for (int colour = 0; colour < TEAM_COLOR_MAX; colour++) {
        for (int decal = 0; decal < TEAM_DECAL_MAX; decal++) {
            paint_skin(&img, colour, decal);
            char path[128];
            snprintf(path, sizeof path, KIT_DIR_PUCKS "textures/%s%d.png", team_color_name(colour), decal + 1);
            b_ok = kit_image_write(p_ctx, path, &img, false) && b_ok;
            if (colour == BLUE && decal == DECAL_0) b_ok = kit_image_write(p_ctx, KIT_DIR_PUCKS PUCK_CAP, &img, false) && b_ok;
        }
    }
    return b_ok;
}

// ---------------------------------------------------------------------------
// Object files

static bool write_puck_object(DatakitContext* p_ctx, const char* p_relative, const char* p_name, const char* p_shape,
                              bool b_lowres)
{
    static const char* const sPuckFlags[] = { "REFLECTS", nullptr };
    ParserVar* p_kind = kit_og_record("GAME_OBJECT_INIT", p_name);
    kit_og_string(p_kind, "Name", p_name);
    ParserVar* p_graphics = kit_og_child(p_kind, "GRAPHICS_OBJECT_INIT", "Graphics");
    kit_og_vector(p_graphics, "PivotToVisualCenter", 0.f, sHeight * 0.5f, 0.f);
    ParserVar* p_model = kit_og_child(p_graphics, "GRAPHICS_MODEL_INIT", "Model");
    kit_og_string(p_model, "Path", KIT_DATA(KIT_DIR_PUCKS));
    kit_og_string(p_model, "Filename", p_shape);
    if (!b_lowres) {
        for (int i = 0; sPuckFlags[i] != nullptr; i++) kit_og_string(p_graphics, "RenderFlag", sPuckFlags[i]);
        // The shadow lies just above the surface the puck is on (the game
        // sets the puck's shadow height to the table or the channel floor).
        const float e = sRadius * 1.5f;
        kit_scene_shadow(p_kind, KIT_DATA(KIT_DIR_PUCKS), PUCK_SHADOW, true, e, e, e, e, 0.0008f);
    }
    return kit_og_write_file(p_ctx, p_relative, p_kind);
}

static bool datakit_pucks(DatakitContext* p_ctx)
{
    bool b_ok = write_puck_pictures(p_ctx);
    KitMesh mesh;
    kit_mesh_init(&mesh);
    build_puck(&mesh, 32, false);
    b_ok = kit_shape_write_mesh(p_ctx, KIT_DIR_PUCKS PUCK_SHAPE, &mesh) && b_ok;
    kit_mesh_init(&mesh);
    build_puck(&mesh, 12, true);
    b_ok = kit_shape_write_mesh(p_ctx, KIT_DIR_PUCKS PUCK_SHAPE_LOWRES, &mesh) && b_ok;
    kit_og_begin();
    b_ok = write_puck_object(p_ctx, KIT_DIR_OBJECTS "blue_puck.og", "blue_puck", PUCK_SHAPE, false) && b_ok;
    b_ok = write_puck_object(p_ctx, KIT_DIR_OBJECTS "blue_puck_lowres.og", "blue_puck_lowres", PUCK_SHAPE_LOWRES, true) &&
           b_ok;
    kit_og_end();
    return b_ok;
}

DATAKIT_GENERATOR(pucks, datakit_pucks);
