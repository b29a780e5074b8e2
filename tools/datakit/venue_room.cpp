// The venues' rooms, bars, stools, lamps, signs and their pictures.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/engine/ts_material_list.h"
#include "tools/datakit/kit_scene.h"
#include "tools/datakit/kit_venue_parts.h"
#include "tools/datakit/venue_build.h"

// Paints a venue's pictures from its theme's colours and styles, builds the meshes that use them,
// and writes both into that venue's folder. The picture and shape writers are separate passes tied
// together by file name: a material such as "wall.png" in a mesh expects the picture pass to have
// written a file of that name. Within a pass one image or mesh is reused, so it is initialised
// again before the next item. Failures are gathered in a flag rather than ending the pass. Spot
// functions give positions for stools and lamps, and a plainer shared room is written separately.
static const float F = KIT_FLOOR_Y;
// The side walls stand at x -W and x W, and the side bar backs onto the one at W.
static const float W = VENUE_HALF_WIDTH;

// Repeats the picture in both directions, for boxes and beams that carry a texture scale. Parts
// that show their picture once, such as the mirror and the sign board, pass 0 instead.
unsigned venue_flags_tiled(void) { return TS_MAT_S_WRAP | TS_MAT_T_WRAP; }
// Additive light brightens what lies behind it and never covers it, so the black or transparent
// parts of a glow picture leave no visible edge.
unsigned venue_flags_glow(void) { return TS_MAT_TRANSLUCENT | TS_MAT_ADDITIVE | TS_MAT_SELF_ILLUMINATING; }
unsigned venue_flags_emissive(void) { return TS_MAT_SELF_ILLUMINATING; }
// Blended but not additive, so the sign's letters keep their own colour over the board instead of
// adding to it.
unsigned venue_flags_glass(void) { return TS_MAT_TRANSLUCENT | TS_MAT_SELF_ILLUMINATING; }

// The result ends in a slash, so callers append a bare file name. The theme's name must not be
// null, as it is joined to a std::string.
std::string venue_dir(const VenueTheme* p_theme) { return std::string(KIT_DIR_VENUES) + p_theme->mpName + "/"; }

std::string venue_data_dir(const VenueTheme* p_theme) { return "data/" + venue_dir(p_theme); }

// Pass true for b_alpha when the transparency matters, as for the sign's letters and the glows;
// the opaque surfaces pass false.
static bool venue_write(DatakitContext* p_ctx, const VenueTheme* p_theme, const char* p_file, const KitImage* p_img,
                        bool b_alpha)
{
    return kit_image_write(p_ctx, (venue_dir(p_theme) + p_file).c_str(), p_img, b_alpha);
}

// ---------------------------------------------------------------------------
// Pictures

void venue_paint_surface(KitImage* p_img, int style, uint32_t a, uint32_t b, int seed)
{
    KitColor ca = kit_rgb(a), cb = kit_rgb(b);
    int n = p_img->mWidth;
    switch (style) {
    case SURF_PLANKS:
        kit_image_planks(p_img, ca, cb, 5, seed, true);
        break;
    case SURF_BOARDS_ACROSS:
        kit_image_planks(p_img, ca, cb, 6, seed, false);
        break;
    case SURF_BRICKS:
        kit_image_bricks(p_img, ca, cb, 12, 4, seed);
        break;
    case SURF_STRIPES:
        kit_image_stripes(p_img, ca, cb, 6, 0.35f);
        kit_image_noise(p_img, 0.12f, 3.f, seed);
        break;
    case SURF_TILES:
        kit_image_tiles(p_img, ca, cb, 4, kit_scale(cb, 0.6f));
        kit_image_noise(p_img, 0.1f, 8.f, seed);
        break;
    case SURF_CONCRETE:
        // The size is passed back in unchanged: this call only refills the picture with the base
        // colour before noise and lines go on.
        kit_image_init(p_img, n, p_img->mHeight, ca);
        kit_image_noise(p_img, 0.25f, (float)n / 6.f, seed);
        for (int k = 0; k < 3; k++) {
            // The cracks start at 0.2, 0.5 and 0.8 of the height and fall 3 pixels across the
            // width. In a 256 pixel picture they start at 51.2, 128 and 204.8.
            float y = (float)p_img->mHeight * (0.2f + 0.3f * (float)k);
            kit_image_line(p_img, 0.f, y, (float)n, y + 3.f, 1.f, kit_rgb(b, 0.35f));
        }
        break;
    case SURF_CARPET:
        kit_image_init(p_img, n, p_img->mHeight, ca);
        // A quarter of the width is the step of both loops, so the width must be at least 4; a
        // step of 0 would never end.
        for (int y = 0; y < p_img->mHeight; y += n / 4)
            for (int x = 0; x < n; x += n / 4) {
                float c = (float)n / 8.f;
                // The diamond's corners are the middles of the cell's four sides. With n 256 the
                // cell is 64 wide and c is 32, so the first one runs through (32, 0), (64, 32),
                // (32, 64) and (0, 32), touching its neighbours at the corners and letting the
                // pattern repeat across the picture's edge.
                const float xy[8] = { (float)x + c, (float)y, (float)x + 2 * c, (float)y + c, (float)x + c,
                                      (float)y + 2 * c, (float)x, (float)y + c };
                kit_image_polygon(p_img, xy, 4, kit_rgb(b, 0.5f));
            }
        kit_image_noise(p_img, 0.3f, 2.f, seed);
        break;
    case SURF_PANELS: {
        kit_image_init(p_img, n, p_img->mHeight, ca);
        kit_image_wood(p_img, ca, kit_scale(ca, 0.7f), seed, 3.f, true);
        float m = (float)n * 0.12f;
        // The raised field is painted as a full second picture with its own seed, then only its
        // middle is copied over the frame. That way the grain of the field doesn't continue that
        // of the frame.
        KitImage inset;
        kit_image_init(&inset, n, p_img->mHeight, cb);
        kit_image_wood(&inset, cb, kit_scale(cb, 0.75f), seed + 1, 2.f, true);
        // The border is 12 percent of the width on each side, also at top and bottom. For a 128
        // pixel square m is 15.36, so pixels 15 to 111 are copied in both directions.
        for (int y = (int)m; y < (int)((float)p_img->mHeight - m); y++)
            for (int x = (int)m; x < (int)((float)n - m); x++) kit_image_set(p_img, x, y, kit_image_get(&inset, x, y));
        // A dark line just outside the field and a faint light one on its edge make the joint look
        // bevelled.
        kit_image_rect_outline(p_img, m - 2.f, m - 2.f, (float)n - m + 2.f, (float)p_img->mHeight - m + 2.f, 2.f,
                               kit_rgb(0x000000, 0.35f));
        kit_image_rect_outline(p_img, m, m, (float)n - m, (float)p_img->mHeight - m, 1.f, kit_rgb(0xffffff, 0.15f));
        break;
    }
    // A style without a case of its own becomes plain plaster: the first colour, shading towards
    // the second down the picture. The gradient starts at alpha 0, so the top keeps the first
    // colour unchanged.
    default:
        kit_image_init(p_img, n, p_img->mHeight, ca);
        kit_image_vgradient(p_img, 0.f, (float)p_img->mHeight, kit_rgb(a, 0.f), kit_rgb(b, 0.35f));
        kit_image_noise(p_img, 0.1f, 8.f, seed);
        break;
    }
}

static void venue_paint_glow(KitImage* p_img, int size, uint32_t colour, float softness)
{
    kit_image_init(p_img, size, size, kit_rgb(colour, 0.f));
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            // Measured from the pixel's centre, with the picture spanning -1 to 1 both ways, so
            // the spot is symmetrical for even sizes as well.
            float d = hypotf(((float)x + 0.5f) / (float)size * 2.f - 1.f, ((float)y + 0.5f) / (float)size * 2.f - 1.f);
            // The corners lie beyond distance 1. Without the test powf would get a negative base
            // with a fractional exponent and return NaN.
            float a = d < 1.f ? powf(1.f - d, softness) : 0.f;
            kit_image_set(p_img, x, y, kit_rgb(colour, a));
        }
}

// Writes the three layers that venue_sign stacks: board, letters and halo. They share one 256 by
// 64 layout, so the halo's letters sit in the same places in their picture as the sharp ones do in
// theirs.
static bool venue_write_sign_pictures(DatakitContext* p_ctx, const VenueTheme* p_theme)
{
    bool b_ok = true;
    KitImage board;
    kit_image_init(&board, 256, 64, kit_rgb(p_theme->mSignBoard));
    kit_image_noise(&board, 0.15f, 6.f, 2);
    kit_image_rect_outline(&board, 2.f, 2.f, 254.f, 62.f, 3.f, kit_scale(kit_rgb(p_theme->mSignColour), 0.5f));
    // The write stands before && b_ok so that it still runs after an earlier failure; the other
    // way round, the first failure would skip the remaining files.
    b_ok = venue_write(p_ctx, p_theme, "sign_board.png", &board, false) && b_ok;
    // Neon: a white-hot core over the colour.
    KitImage text;
    kit_image_init(&text, 256, 64, kit_rgb(p_theme->mSignColour, 0.f));
    // The small line is optional, and null and empty count alike. When present, the main text
    // moves up from y 32 to 25 and shrinks from 36 to 30 to make room.
    bool b_two = p_theme->mpSignSmall != nullptr && p_theme->mpSignSmall[0] != '\0';
    float main_y = b_two ? 25.f : 32.f;
    KitColor neon = kit_rgb(p_theme->mSignColour);
    KitColor core = kit_mix(neon, kit_rgb(0xffffff), 0.3f);
    kit_image_text(&text, p_theme->mpSignText, 128.f, main_y, b_two ? 30.f : 36.f, neon, p_theme->mSignFace, 236.f);
    // Copied before the paler core is drawn, so the halo is blurred from the pure sign colour. The
    // small line comes after the copy and therefore has to be drawn into both pictures.
    KitImage glow = text;
    kit_image_text(&text, p_theme->mpSignText, 128.f, main_y, b_two ? 30.f : 36.f, core, p_theme->mSignFace, 228.f);
    if (b_two) {
        kit_image_text(&text, p_theme->mpSignSmall, 128.f, 52.f, 10.f, neon, KIT_FACE_SANS_BOLD, 200.f);
        kit_image_text(&glow, p_theme->mpSignSmall, 128.f, 52.f, 10.f, neon, KIT_FACE_SANS_BOLD, 200.f);
    }
    b_ok = venue_write(p_ctx, p_theme, "sign_text.png", &text, true) && b_ok;
    kit_image_blur(&glow, 5);
    // Pixels are four floats with alpha last, hence the start at 3 and the step of 4. The blur
    // spreads the alpha thin, so it is lifted by a tenth and capped: 0.95 would become 1.045 and
    // is held at 1.
    for (size_t i = 3; i < glow.mPx.size(); i += 4) glow.mPx[i] = std::min(1.f, glow.mPx[i] * 1.1f);
    b_ok = venue_write(p_ctx, p_theme, "sign_glow.png", &glow, true) && b_ok;
    return b_ok;
}

// The column layout is a contract with venue_bottle, which picks column k by taking a quarter of
// the picture's width. The theme must supply four tints.
static void venue_paint_bottles(KitImage* p_img, const VenueTheme* p_theme)
{
    // Four columns of glass, each with a label band.
    kit_image_init(p_img, 64, 64, kit_rgb(0x101010));
    for (int k = 0; k < 4; k++) {
        KitColor glass = kit_rgb(p_theme->mBottleTints[k]);
        float x0 = (float)k * 16.f;
        kit_image_rect(p_img, x0, 0.f, x0 + 16.f, 64.f, glass);
        // A pale stripe down the glass stands in for a highlight, since it runs the full height
        // and wraps round the bottle as a vertical gleam. The label painted next covers its
        // middle.
        kit_image_rect(p_img, x0 + 5.f, 0.f, x0 + 7.f, 64.f, kit_mix(glass, kit_rgb(0xffffff), 0.6f));
        kit_image_rect(p_img, x0, 30.f, x0 + 16.f, 46.f, kit_rgb(k % 2 ? 0xf0e8d0 : 0x202020));
        kit_image_rect(p_img, x0 + 2.f, 35.f, x0 + 14.f, 38.f, kit_rgb(k % 2 ? 0x802010 : 0xd0b060));
    }
}

// Writes each picture the venue's shapes name, then the sign's and the decor's. Returns false if
// any write failed, though the rest are still attempted, so a false result can leave a partly
// filled folder.
bool venue_write_pictures(DatakitContext* p_ctx, const VenueTheme* p_theme)
{
    bool b_ok = true;
    // Derived from the name, so a venue looks the same on each run. "abc" gives 97 * 31 + 99 =
    // 3106. The name needs at least two characters, as index 2 must be no further than its
    // terminator. The offsets up to 9 below keep one venue's surfaces from sharing a seed.
    int seed = (int)p_theme->mpName[0] * 31 + (int)p_theme->mpName[2];
    KitImage img;
    // The colour doesn't matter here, since the surface painter covers it; the call sets the size
    // that the painter reads.
    kit_image_init(&img, 256, 256, kit_rgb(0));
    venue_paint_surface(&img, p_theme->mFloorStyle, p_theme->mFloorA, p_theme->mFloorB, seed);
    b_ok = venue_write(p_ctx, p_theme, "floor.png", &img, false) && b_ok;
    kit_image_init(&img, 256, 256, kit_rgb(0));
    venue_paint_surface(&img, p_theme->mWallStyle, p_theme->mWallA, p_theme->mWallB, seed + 1);
    b_ok = venue_write(p_ctx, p_theme, "wall.png", &img, false) && b_ok;
    kit_image_init(&img, 128, 128, kit_rgb(0));
    venue_paint_surface(&img, p_theme->mWainscotStyle, p_theme->mWainscotA, p_theme->mWainscotB, seed + 2);
    b_ok = venue_write(p_ctx, p_theme, "wainscot.png", &img, false) && b_ok;
    kit_image_init(&img, 64, 64, kit_rgb(p_theme->mCeiling));
    kit_image_noise(&img, 0.15f, 8.f, seed + 3);
    b_ok = venue_write(p_ctx, p_theme, "ceiling.png", &img, false) && b_ok;
    kit_image_init(&img, 32, 32, kit_rgb(p_theme->mTrim));
    kit_image_wood(&img, kit_rgb(p_theme->mTrim), kit_scale(kit_rgb(p_theme->mTrim), 0.7f), seed + 4, 2.f, false);
    b_ok = venue_write(p_ctx, p_theme, "trim.png", &img, false) && b_ok;
    // The bar.
    kit_image_init(&img, 128, 128, kit_rgb(0));
    // The bar front is panelled in every venue; a theme chooses just its two colours.
    venue_paint_surface(&img, SURF_PANELS, p_theme->mBarFrontA, p_theme->mBarFrontB, seed + 5);
    b_ok = venue_write(p_ctx, p_theme, "bar_front.png", &img, false) && b_ok;
    kit_image_init(&img, 64, 64, kit_rgb(p_theme->mBarTop));
    kit_image_wood(&img, kit_rgb(p_theme->mBarTop), kit_scale(kit_rgb(p_theme->mBarTop), 0.75f), seed + 6, 3.f, false);
    kit_image_vgradient(&img, 0.f, 64.f, kit_rgb(0xffffff, 0.12f), kit_rgb(0xffffff, 0.f));
    b_ok = venue_write(p_ctx, p_theme, "bar_top.png", &img, false) && b_ok;
    kit_image_init(&img, 16, 16, kit_rgb(p_theme->mBarRail));
    kit_image_vgradient(&img, 0.f, 16.f, kit_rgb(0xffffff, 0.5f), kit_rgb(0x000000, 0.3f));
    b_ok = venue_write(p_ctx, p_theme, "rail.png", &img, false) && b_ok;
    kit_image_init(&img, 64, 64, kit_rgb(p_theme->mShelf));
    kit_image_wood(&img, kit_rgb(p_theme->mShelf), kit_scale(kit_rgb(p_theme->mShelf), 0.7f), seed + 7, 2.f, false);
    b_ok = venue_write(p_ctx, p_theme, "shelf.png", &img, false) && b_ok;
    venue_paint_bottles(&img, p_theme);
    b_ok = venue_write(p_ctx, p_theme, "bottles.png", &img, false) && b_ok;
    kit_image_init(&img, 64, 64, kit_rgb(0x303438));
    kit_image_vgradient(&img, 0.f, 64.f, kit_rgb(0x8a9098), kit_rgb(0x202428));
    kit_image_line(&img, 8.f, 60.f, 40.f, 4.f, 6.f, kit_rgb(0xffffff, 0.15f));
    kit_image_line(&img, 30.f, 60.f, 62.f, 4.f, 3.f, kit_rgb(0xffffff, 0.12f));
    b_ok = venue_write(p_ctx, p_theme, "mirror.png", &img, false) && b_ok;
    // Stools.
    kit_image_init(&img, 32, 32, kit_rgb(p_theme->mStoolSeat));
    kit_image_glow(&img, 12.f, 12.f, 18.f, kit_rgb(0xffffff, 0.25f));
    kit_image_noise(&img, 0.1f, 4.f, seed + 8);
    b_ok = venue_write(p_ctx, p_theme, "stool_seat.png", &img, false) && b_ok;
    kit_image_init(&img, 32, 32, kit_rgb(p_theme->mStoolFrame));
    kit_image_vgradient(&img, 0.f, 32.f, kit_rgb(0xffffff, 0.35f), kit_rgb(0x000000, 0.3f));
    b_ok = venue_write(p_ctx, p_theme, "stool_frame.png", &img, false) && b_ok;
    // Lamps: the shade (outside coloured, inside lit), the bulb, the glow
    // round it and the pool of light it throws on the table.
    kit_image_init(&img, 64, 64, kit_rgb(p_theme->mLampShade));
    kit_image_vgradient(&img, 0.f, 64.f, kit_rgb(0xffffff, 0.25f), kit_rgb(0x000000, 0.25f));
    kit_image_noise(&img, 0.08f, 4.f, seed + 9);
    b_ok = venue_write(p_ctx, p_theme, "lamp_shade.png", &img, false) && b_ok;
    kit_image_init(&img, 32, 32, kit_mix(kit_rgb(p_theme->mLightColour), kit_rgb(0xffffff), 0.5f));
    kit_image_vgradient(&img, 0.f, 32.f, kit_rgb(0xffffff, 0.6f), kit_rgb(p_theme->mLightColour, 0.2f));
    b_ok = venue_write(p_ctx, p_theme, "lamp_inside.png", &img, false) && b_ok;
    kit_image_init(&img, 16, 16, kit_mix(kit_rgb(p_theme->mLightColour), kit_rgb(0xffffff), 0.75f));
    b_ok = venue_write(p_ctx, p_theme, "lamp_bulb.png", &img, false) && b_ok;
    venue_paint_glow(&img, 64, p_theme->mLightColour, 2.6f);
    // Scaling the alpha keeps the additive glow from washing out the lamp behind it. The table
    // pool below is both wider and weaker, with a factor of 0.3.
    for (size_t i = 3; i < img.mPx.size(); i += 4) img.mPx[i] *= 0.6f;
    b_ok = venue_write(p_ctx, p_theme, "lamp_glow.png", &img, true) && b_ok;
    venue_paint_glow(&img, 64, p_theme->mLightColour, 1.6f);
    for (size_t i = 3; i < img.mPx.size(); i += 4) img.mPx[i] *= 0.3f;
    b_ok = venue_write(p_ctx, p_theme, "light_pool.png", &img, true) && b_ok;
    b_ok = venue_write_sign_pictures(p_ctx, p_theme) && b_ok;
    b_ok = venue_write_decor_pictures(p_ctx, p_theme) && b_ok;
    return b_ok;
}

// ---------------------------------------------------------------------------
// Shapes

// A part of a wall that the room leaves out: the wall faces (KIT_BOX_*
// seen from outside the room's box) and the box they leave out.
struct VenueWallCut {
    // A mask of 0 means nothing is left out, which is how venue_walls treats a missing cut.
    unsigned mFaces;
    KitVec mLo, mHi;
};

// Builds the shell from y_from up to the ceiling, and serves both the full room and the
// reflection. The room passes F and the floor; the reflection passes 0, which drops the floor, the
// skirting and whatever wall lies below the table's surface.
static void venue_walls(KitMesh* p_mesh, float y_from, bool b_floor, const VenueWallCut* p_cut = nullptr)
{
    const unsigned tiled = venue_flags_tiled();
    const float wain = F + VENUE_WAINSCOT;
    if (b_floor) {
        // Without the floor under the table that no camera sees.
        float half_x = 0.f, z0 = 0.f, z1 = 0.f;
        kit_table_unseen_floor(&half_x, &z0, &z1);
        kit_mesh_material(p_mesh, "floor.png", tiled);
        // The floor is the top face of a thin slab. The cut reaches 0.01 above and below it, so
        // the floor's plane lies inside the cut box and doesn't depend on exact equality.
        kit_mesh_box_cut(p_mesh, { -W, F - 0.05f, VENUE_NEAR_Z }, { W, F, VENUE_FAR_Z }, 0.5f, KIT_BOX_POS_Y, false,
                         KIT_BOX_POS_Y, { -half_x, F - 0.01f, z0 }, { half_x, F + 0.01f, z1 });
    }
    kit_mesh_material(p_mesh, "ceiling.png", tiled);
    kit_mesh_box(p_mesh, { -W, VENUE_CEILING_Y, VENUE_NEAR_Z }, { W, VENUE_CEILING_Y + 0.05f, VENUE_FAR_Z }, 0.5f,
                 KIT_BOX_NEG_Y);
    const unsigned walls = KIT_BOX_POS_X | KIT_BOX_NEG_X | KIT_BOX_POS_Z | KIT_BOX_NEG_Z;
    const VenueWallCut none = { 0u, { 0.f, 0.f, 0.f }, { 0.f, 0.f, 0.f } };
    const VenueWallCut& cut = p_cut != nullptr ? *p_cut : none;
    // When the start is above the lower wall's top there is no lower wall to draw, and the box
    // would be upside down. Otherwise it begins at the higher of the floor and y_from.
    if (y_from < wain) {
        kit_mesh_material(p_mesh, "wainscot.png", tiled);
        kit_mesh_box_cut(p_mesh, { -W, std::max(F, y_from), VENUE_NEAR_Z }, { W, wain, VENUE_FAR_Z }, 1.f, walls, true,
                         cut.mFaces, cut.mLo, cut.mHi);
    }
    kit_mesh_material(p_mesh, "wall.png", tiled);
    // The same cut goes to the lower and the upper wall, because the covered area is given as one
    // box from the floor up and may cross the line between them.
    kit_mesh_box_cut(p_mesh, { -W, std::max(wain, y_from), VENUE_NEAR_Z }, { W, VENUE_CEILING_Y, VENUE_FAR_Z }, 0.5f,
                     walls, true, cut.mFaces, cut.mLo, cut.mHi);
    // Skirting and the rail on top of the lower wall.
    kit_mesh_material(p_mesh, "trim.png", tiled);
    const float levels[2][2] = { { F, F + 0.12f }, { wain - 0.03f, wain + 0.03f } };
    for (const auto& level : levels) {
        // A strip that begins below the start is dropped whole, not shortened. With y_from equal
        // to F the skirting stays, since its lower edge is exactly F.
        if (level[0] < y_from) continue;
        const float d = 0.025f;
        // Each strip stands 0.025 into the room and has just its front and top; the other faces
        // are against the wall or left undrawn.
        kit_mesh_box(p_mesh, { -W, level[0], VENUE_FAR_Z - d }, { W, level[1], VENUE_FAR_Z }, 2.f, KIT_BOX_NEG_Z | KIT_BOX_POS_Y);
        kit_mesh_box(p_mesh, { -W, level[0], VENUE_NEAR_Z }, { W, level[1], VENUE_NEAR_Z + d }, 2.f, KIT_BOX_POS_Z | KIT_BOX_POS_Y);
        kit_mesh_box(p_mesh, { W - d, level[0], VENUE_NEAR_Z }, { W, level[1], VENUE_FAR_Z }, 2.f, KIT_BOX_NEG_X | KIT_BOX_POS_Y);
        kit_mesh_box(p_mesh, { -W, level[0], VENUE_NEAR_Z }, { -W + d, level[1], VENUE_FAR_Z }, 2.f, KIT_BOX_POS_X | KIT_BOX_POS_Y);
    }
}

// A bottle standing at (x, y, z) in the bar's frame.
static void venue_bottle(KitMesh* p_mesh, float x, float y, float z, int tint, float height)
{
    kit_mesh_push(p_mesh);
    kit_mesh_translate(p_mesh, x, y, z);
    // Takes one column of the picture, drawn in slightly so filtering doesn't pick up the
    // neighbour. Tint 2 gives 0.52 to 0.73, inside its column of 0.5 to 0.75. The tint must be 0
    // to 3.
    kit_mesh_uv_rect(p_mesh, (float)tint * 0.25f + 0.02f, 0.f, (float)tint * 0.25f + 0.23f, 1.f);
    kit_mesh_cylinder(p_mesh, 0.034f, 0.034f, 0.f, height * 0.65f, 7, false, false);
    kit_mesh_cylinder(p_mesh, 0.034f, 0.013f, height * 0.65f, height * 0.8f, 7, false, false);
    kit_mesh_cylinder(p_mesh, 0.013f, 0.013f, height * 0.8f, height, 5, false, true);
    kit_mesh_uv_full(p_mesh);
    kit_mesh_pop(p_mesh);
}

// The back bar: a closed cabinet against the wall up to kBackBarTop above
// the floor, the mirror over it (0.01 in front of the wall) up to
// kBackBarMirrorTop, both reaching kBackBarSide beyond the counter's half
// length on either side.
static const float kBackBarTop = 0.96f;
static const float kBackBarMirrorTop = 2.05f;
static const float kBackBarSide = 0.2f;

// The half length of the venue's bar counter.
static float venue_bar_half(const VenueTheme* p_theme) { return p_theme->mLayout == LAYOUT_BAR_FAR ? 2.6f : 2.3f; }

// The bar in its own frame: the wall at z 0, the counter's front at
// z -1.8 facing -z, running along x over +-half.
static void venue_bar(KitMesh* p_mesh, const VenueTheme* p_theme, float half, bool b_gap_for_sign)
{
    const unsigned tiled = venue_flags_tiled();
    const float front = -1.8f, depth = 0.55f, top = F + 1.08f;
    kit_mesh_material(p_mesh, "bar_front.png", tiled);
    // No top or bottom: the slab covers one, overlapping the front by 0.01 so no seam shows, and
    // the floor hides the other.
    kit_mesh_box(p_mesh, { -half, F, front }, { half, top - 0.04f, front + depth }, 1.f,
                 KIT_BOX_ALL & ~(KIT_BOX_NEG_Y | KIT_BOX_POS_Y));
    kit_mesh_material(p_mesh, "bar_top.png", tiled);
    kit_mesh_box(p_mesh, { -half - 0.06f, top - 0.05f, front - 0.07f }, { half + 0.06f, top, front + depth + 0.04f }, 1.f);
    // The foot rail on its brackets.
    kit_mesh_material(p_mesh, "rail.png", tiled);
    kit_mesh_beam(p_mesh, { -half, F + 0.2f, front - 0.16f }, { half, F + 0.2f, front - 0.16f }, 0.045f, 4.f);
    // Brackets start 0.3 in from the left end. A half length of 2.6 gives five, at -2.3, -1.1,
    // 0.1, 1.3 and 2.5; 2.3 gives four.
    for (float x = -half + 0.3f; x < half; x += 1.2f)
        kit_mesh_beam(p_mesh, { x, F + 0.2f, front - 0.16f }, { x, F + 0.2f, front }, 0.025f, 4.f);
    // The back bar: a cabinet, a mirror, shelves of bottles.
    const float back = -0.5f, side = half + kBackBarSide;
    const float cabinet_top = F + kBackBarTop, mirror_top = F + kBackBarMirrorTop;
    kit_mesh_material(p_mesh, "bar_front.png", tiled);
    // The cabinet stops 0.001 short of the wall so that no face shares the wall's plane, which
    // would flicker. Its back is left out.
    kit_mesh_box(p_mesh, { -side, F, back }, { side, F + 0.92f, -0.001f }, 1.f, KIT_BOX_NEG_Z | KIT_BOX_POS_X | KIT_BOX_NEG_X);
    kit_mesh_material(p_mesh, "bar_top.png", tiled);
    kit_mesh_box(p_mesh, { -side - 0.03f, F + 0.92f, back - 0.03f }, { side + 0.03f, cabinet_top, -0.001f }, 1.f);
    kit_mesh_material(p_mesh, "mirror.png", 0);
    // The corners go from +side to -side, which turns the quad towards -z and the room.
    // venue_billboard uses the opposite order to face +z.
    kit_mesh_quad(p_mesh, { side, cabinet_top, -0.01f }, { -side, cabinet_top, -0.01f }, { -side, mirror_top, -0.01f },
                  { side, mirror_top, -0.01f });
    // The opening is 2 wide in total, enough for the sign board of half width 0.85 with 0.15 to
    // spare at each end.
    const float gap = b_gap_for_sign ? 1.0f : 0.f;
    const float shelf_y[3] = { F + 1.25f, F + 1.55f, F + 1.85f };
    kit_mesh_material(p_mesh, "shelf.png", tiled);
    for (float y : shelf_y) {
        if (gap > 0.f) {
            kit_mesh_box(p_mesh, { -side, y - 0.03f, -0.26f }, { -gap, y, -0.012f }, 2.f);
            kit_mesh_box(p_mesh, { gap, y - 0.03f, -0.26f }, { side, y, -0.012f }, 2.f);
        } else {
            kit_mesh_box(p_mesh, { -side, y - 0.03f, -0.26f }, { side, y, -0.012f }, 2.f);
        }
    }
    kit_mesh_material(p_mesh, "bottles.png", 0);
    // Counts bottle places over all levels, and feeds both the hash and the tint, so rows don't
    // repeat one another.
    int n = 0;
    const float levels[4] = { F + 0.96f, shelf_y[0], shelf_y[1], shelf_y[2] };
    for (int level = 0; level < 4; level++) {
        // Places lie 0.13 apart. For a side of 2.8 they run from -2.68 and there are 42 on a level
        // before the gap is taken out.
        for (float x = -side + 0.12f; x < side - 0.08f; x += 0.13f) {
            if (gap > 0.f && fabsf(x) < gap + 0.05f) continue;
            // With a hash from 0 to 1 a bottle moves at most 0.03 either way. Two neighbours then
            // stay at least 0.07 apart, just over the bottle's width of 0.068, so they don't run
            // into each other.
            float jitter = kit_hash(n, level, 77) * 0.06f;
            float height = 0.22f + 0.1f * kit_hash(n, level, 78);
            // Thins out the row on the cabinet. The count must still go up for an empty place:
            // otherwise the next place would hash the same numbers, get the same answer, and the
            // rest of the row would stay empty.
            if (level == 0 && kit_hash(n, 0, 79) < 0.4f) {
                n++;
                continue;
            }
            venue_bottle(p_mesh, x + jitter - 0.03f, levels[level], -0.16f, n % 4, height);
            n++;
        }
    }
    (void)p_theme;
}

// Stands on y 0 about its own axis, so it can be placed by x, z and a turn. Seat, post and foot
// ring are measured from seat_height: at 0.78 the post ends at 0.70, where the seat begins, and
// the ring lies at about 0.30.
static void venue_stool(KitMesh* p_mesh, float seat_height)
{
    const unsigned tiled = venue_flags_tiled();
    kit_mesh_material(p_mesh, "stool_frame.png", tiled);
    kit_mesh_cylinder(p_mesh, 0.21f, 0.19f, 0.f, 0.03f, 14, false, true);
    kit_mesh_cylinder(p_mesh, 0.028f, 0.028f, 0.03f, seat_height - 0.08f, 8, false, false);
    // The foot ring.
    const int parts = 10;
    for (int i = 0; i < parts; i++) {
        // The ring is ten straight beams between points on a circle of radius 0.17. The last one
        // ends at a full turn, which closes it.
        float a0 = (float)i / (float)parts * 6.2831853f, a1 = (float)(i + 1) / (float)parts * 6.2831853f;
        kit_mesh_beam(p_mesh, { 0.17f * cosf(a0), seat_height * 0.38f, 0.17f * sinf(a0) },
                      { 0.17f * cosf(a1), seat_height * 0.38f, 0.17f * sinf(a1) }, 0.02f, 4.f);
    }
    for (int i = 0; i < 3; i++) {
        float a = (float)i / 3.f * 6.2831853f;
        kit_mesh_beam(p_mesh, { 0.f, seat_height * 0.38f, 0.f }, { 0.17f * cosf(a), seat_height * 0.38f, 0.17f * sinf(a) },
                      0.016f, 4.f);
    }
    kit_mesh_material(p_mesh, "stool_seat.png", 0);
    kit_mesh_cylinder(p_mesh, 0.17f, 0.2f, seat_height - 0.08f, seat_height, 16, true, true);
}

// The origin is the bulb's centre, so the lamp has to be placed at VENUE_LAMP_Y for its cord to
// meet the ceiling. The cord, ceiling cap and bulb are common to all styles; the style adds what
// surrounds the bulb.
static void venue_lamp(KitMesh* p_mesh, int style)
{
    const unsigned tiled = venue_flags_tiled();
    // The cord up to the ceiling.
    kit_mesh_material(p_mesh, "stool_frame.png", tiled);
    kit_mesh_cylinder(p_mesh, 0.006f, 0.006f, 0.1f, VENUE_CEILING_Y - VENUE_LAMP_Y, 4, false, false);
    kit_mesh_cylinder(p_mesh, 0.07f, 0.07f, VENUE_CEILING_Y - VENUE_LAMP_Y - 0.03f, VENUE_CEILING_Y - VENUE_LAMP_Y, 10,
                      true, false);
    kit_mesh_material(p_mesh, "lamp_bulb.png", venue_flags_emissive());
    kit_mesh_sphere(p_mesh, 0.05f, 0.06f, 0.05f, 8, 5);
    switch (style) {
    case LAMP_DOME:
    case LAMP_CONE: {
        // The two shades share one construction and differ in their numbers. The dome goes from
        // radius 0.30 to 0.10 over a height of 0.2, the cone from 0.24 to 0.05 over 0.28. The dome
        // also gets a short rim below.
        float r_low = style == LAMP_DOME ? 0.30f : 0.24f, r_high = style == LAMP_DOME ? 0.10f : 0.05f;
        float h = style == LAMP_DOME ? 0.2f : 0.28f;
        kit_mesh_material(p_mesh, "lamp_shade.png", 0);
        kit_mesh_cylinder(p_mesh, r_low, r_high, -0.06f, -0.06f + h, 18, false, true);
        if (style == LAMP_DOME) kit_mesh_cylinder(p_mesh, r_low + 0.01f, r_low, -0.09f, -0.06f, 18, false, false);
        kit_mesh_material(p_mesh, "lamp_inside.png", venue_flags_emissive());
        // The lining is a second, slightly smaller shade turned inside out. The mark has to be
        // taken before it is added, so that the flip touches the lining and not the outer shade or
        // the cord.
        KitMeshMark mark = kit_mesh_mark(p_mesh);
        kit_mesh_cylinder(p_mesh, r_low - 0.005f, r_high - 0.005f, -0.06f, -0.06f + h - 0.005f, 18, false, true);
        kit_mesh_flip_since(p_mesh, mark);
        break;
    }
    case LAMP_LANTERN: {
        kit_mesh_material(p_mesh, "lamp_inside.png", venue_flags_emissive());
        // The lit box encloses the bulb and acts as the lantern's glass. The posts stand at 0.095,
        // just outside its corners at 0.09.
        kit_mesh_box(p_mesh, { -0.09f, -0.12f, -0.09f }, { 0.09f, 0.14f, 0.09f }, 0.f);
        kit_mesh_material(p_mesh, "lamp_shade.png", 0);
        // Four sides narrowing from 0.14 to 0.03 turn the cylinder into a pyramid roof.
        kit_mesh_cylinder(p_mesh, 0.14f, 0.03f, 0.14f, 0.26f, 4, true, true);
        kit_mesh_box(p_mesh, { -0.12f, -0.16f, -0.12f }, { 0.12f, -0.12f, 0.12f }, 0.f);
        for (int cx = -1; cx <= 1; cx += 2)
            for (int cz = -1; cz <= 1; cz += 2)
                kit_mesh_beam(p_mesh, { 0.095f * (float)cx, -0.12f, 0.095f * (float)cz }, { 0.095f * (float)cx, 0.14f, 0.095f * (float)cz },
                              0.02f, 4.f);
        break;
    }
    default: {
        // A wire cage round a bare bulb.
        kit_mesh_material(p_mesh, "lamp_shade.png", 0);
        kit_mesh_cylinder(p_mesh, 0.04f, 0.04f, 0.06f, 0.12f, 8, false, true);
        for (int i = 0; i < 6; i++) {
            float a = (float)i / 6.f * 6.2831853f;
            // Each of the six wires leaves the socket, bends outwards at radius 0.1 and returns to
            // a common point 0.14 below the bulb's centre.
            KitVec top = { 0.04f * cosf(a), 0.08f, 0.04f * sinf(a) }, mid = { 0.1f * cosf(a), -0.04f, 0.1f * sinf(a) };
            kit_mesh_beam(p_mesh, top, mid, 0.008f, 4.f);
            kit_mesh_beam(p_mesh, mid, { 0.f, -0.14f, 0.f }, 0.008f, 4.f);
        }
        break;
    }
    }
}

// A quad facing +z (the camera, for a LOOK_AT_CAMERA glow).
static void venue_billboard(KitMesh* p_mesh, float half_w, float half_h)
{
    kit_mesh_quad(p_mesh, { -half_w, -half_h, 0.f }, { half_w, -half_h, 0.f }, { half_w, half_h, 0.f }, { -half_w, half_h, 0.f });
}

// The sign on a wall: the board, the neon letters just in front, the glow
// round them; the wall at z 0 and the sign facing -z.
static void venue_sign(KitMesh* p_mesh, float half_w, float half_h)
{
    kit_mesh_material(p_mesh, "sign_board.png", 0);
    kit_mesh_box(p_mesh, { -half_w, -half_h, -0.05f }, { half_w, half_h, 0.f }, 0.f,
                 KIT_BOX_NEG_Z | KIT_BOX_POS_X | KIT_BOX_NEG_X | KIT_BOX_POS_Y | KIT_BOX_NEG_Y);
    kit_mesh_material(p_mesh, "sign_text.png", venue_flags_glass());
    float w = half_w * 0.96f, h = half_h * 0.9f;
    kit_mesh_quad(p_mesh, { w, -h, -0.056f }, { -w, -h, -0.056f }, { -w, h, -0.056f }, { w, h, -0.056f });
    kit_mesh_material(p_mesh, "sign_glow.png", venue_flags_glow());
    // The halo is larger than the board so the light spills over its edges: for the sign of 0.85
    // by 0.27 it reaches about 1.06 by 0.43.
    w = half_w * 1.25f;
    h = half_h * 1.6f;
    kit_mesh_quad(p_mesh, { w, -h, -0.062f }, { -w, -h, -0.062f }, { -w, h, -0.062f }, { w, h, -0.062f });
}

static void venue_bar_table(KitMesh* p_mesh)
{
    const unsigned tiled = venue_flags_tiled();
    kit_mesh_material(p_mesh, "stool_frame.png", tiled);
    kit_mesh_cylinder(p_mesh, 0.26f, 0.22f, 0.f, 0.04f, 14, false, true);
    kit_mesh_cylinder(p_mesh, 0.04f, 0.04f, 0.04f, 1.0f, 8, false, false);
    kit_mesh_material(p_mesh, "bar_top.png", tiled);
    kit_mesh_cylinder(p_mesh, 0.36f, 0.36f, 1.0f, 1.04f, 20, true, true);
}

// Where the side bar's middle stands along the left-hand wall (x = W).
static const float kSideBarZ = 3.2f;

// The part of the wall that the back bar's cabinet and mirror cover: a ray
// from anywhere in the room to it meets the cabinet's front, sides or top,
// or the mirror (0.01 in front of the wall; the cut keeps kWallCutMargin
// from the mirror's top and side edges, where a ray grazing the wall passes
// beside the mirror's edge: enough for rays 2.3 degrees off the wall).
static const float kWallCutMargin = 0.25f;

// A far bar gives a hole of half width 2.6 + 0.2 - 0.25 = 2.55 in the +z wall. A side bar gives
// 2.25 in the +x wall, so z 0.95 to 5.45. Both reach 1.8 above the floor. The box straddles the
// wall's plane by 0.01 so the plane falls inside it.
static VenueWallCut venue_wall_behind_bar(const VenueTheme* p_theme)
{
    const float side = venue_bar_half(p_theme) + kBackBarSide - kWallCutMargin;
    const float top = F + kBackBarMirrorTop - kWallCutMargin;
    if (p_theme->mLayout == LAYOUT_BAR_FAR)
        return VenueWallCut{ KIT_BOX_POS_Z, { -side, F, VENUE_FAR_Z - 0.01f }, { side, top, VENUE_FAR_Z + 0.01f } };
    return VenueWallCut{ KIT_BOX_POS_X, { W - 0.01f, F, kSideBarZ - side }, { W + 0.01f, top, kSideBarZ + side } };
}

static bool venue_write_mesh(DatakitContext* p_ctx, const VenueTheme* p_theme, const char* p_file, const KitMesh* p_mesh)
{
    return kit_shape_write_mesh(p_ctx, (venue_dir(p_theme) + p_file).c_str(), p_mesh);
}

// Builds and writes each shape in turn, and carries on after a failed write like the picture pass.
// The room and the bar are already in room coordinates and belong together, since the room has a
// hole that only the bar covers. The stool, lamp, sign, glow, pool and bar table are made about
// their own origin and need placing.
bool venue_write_shapes(DatakitContext* p_ctx, const VenueTheme* p_theme)
{
    bool b_ok = true;
    KitMesh mesh;
    kit_mesh_init(&mesh);
    // The wall behind the back bar is hidden from everywhere in the room:
    // the room leaves it out (the reflection, which has no bar, keeps it).
    const VenueWallCut behind_bar = venue_wall_behind_bar(p_theme);
    venue_walls(&mesh, F, true, &behind_bar);
    b_ok = venue_write_mesh(p_ctx, p_theme, "room.dts", &mesh) && b_ok;
    // What the polished table shows of the room: walls above the surface
    // and the ceiling, drawn only in the mirror.
    kit_mesh_init(&mesh);
    venue_walls(&mesh, 0.f, false);
    b_ok = venue_write_mesh(p_ctx, p_theme, "room_reflection.dts", &mesh) && b_ok;
    kit_mesh_init(&mesh);
    if (p_theme->mLayout == LAYOUT_BAR_FAR) {
        kit_mesh_translate(&mesh, 0.f, 0.f, VENUE_FAR_Z);
        venue_bar(&mesh, p_theme, venue_bar_half(p_theme), true);
    } else {
        // The turn applies to the bar first and the shift after it, so the bar's back lands on the
        // wall at x W and its front faces the room.
        kit_mesh_translate(&mesh, W, 0.f, kSideBarZ);
        kit_mesh_rotate_y(&mesh, 90.f);
        venue_bar(&mesh, p_theme, venue_bar_half(p_theme), false);
    }
    b_ok = venue_write_mesh(p_ctx, p_theme, "bar.dts", &mesh) && b_ok;
    kit_mesh_init(&mesh);
    venue_stool(&mesh, 0.78f);
    b_ok = venue_write_mesh(p_ctx, p_theme, "stool.dts", &mesh) && b_ok;
    kit_mesh_init(&mesh);
    venue_lamp(&mesh, p_theme->mLampStyle);
    b_ok = venue_write_mesh(p_ctx, p_theme, "lamp.dts", &mesh) && b_ok;
    kit_mesh_init(&mesh);
    // The material is set here because the billboard adds only the quad.
    kit_mesh_material(&mesh, "lamp_glow.png", venue_flags_glow());
    venue_billboard(&mesh, 0.32f, 0.32f);
    b_ok = venue_write_mesh(p_ctx, p_theme, "lamp_glow.dts", &mesh) && b_ok;
    kit_mesh_init(&mesh);
    kit_mesh_material(&mesh, "light_pool.png", venue_flags_glow());
    // Lies flat at y 0 of its own frame, 1.2 wide and 1.6 long, so the round picture becomes an
    // oval stretched along z.
    kit_mesh_quad(&mesh, { 0.6f, 0.f, -0.8f }, { -0.6f, 0.f, -0.8f }, { -0.6f, 0.f, 0.8f }, { 0.6f, 0.f, 0.8f });
    b_ok = venue_write_mesh(p_ctx, p_theme, "light_pool.dts", &mesh) && b_ok;
    kit_mesh_init(&mesh);
    venue_sign(&mesh, 0.85f, 0.27f);
    b_ok = venue_write_mesh(p_ctx, p_theme, "sign.dts", &mesh) && b_ok;
    kit_mesh_init(&mesh);
    venue_bar_table(&mesh);
    b_ok = venue_write_mesh(p_ctx, p_theme, "bar_table.dts", &mesh) && b_ok;
    b_ok = venue_write_decor(p_ctx, p_theme) && b_ok;
    return b_ok;
}

// Fills x, z and a turn in degrees for up to six stools and returns how many were written; a
// max_spots of 0 or less writes none. The array must have room for max_spots entries or six,
// whichever is smaller.
int venue_stool_spots(const VenueTheme* p_theme, float (*p_spots)[3], int max_spots)
{
    int n = 0;
    for (int i = 0; i < 6 && n < max_spots; i++, n++) {
        // Six places from -2.1 to 2.1, 0.84 apart. Both layouts put them 2.35 from the wall, which
        // is 0.55 in front of the counter at 1.8.
        float t = -2.1f + (float)i * 0.84f;
        if (p_theme->mLayout == LAYOUT_BAR_FAR) {
            p_spots[n][0] = t;
            p_spots[n][1] = VENUE_FAR_Z - 2.35f;
            p_spots[n][2] = 0.f;
        } else {
            p_spots[n][0] = W - 2.35f;
            // The shorter side bar squeezes the row by 0.95, to 1.995 either side of its middle:
            // the first stool is at z 5.195 and the last at 1.205, within the half length of 2.3.
            p_spots[n][1] = 3.2f - t * 0.95f;
            p_spots[n][2] = 90.f;
        }
    }
    return n;
}

// Lamps alternate across the table's middle: (0.6, -2.5), (-0.6, -0.8), (0.6, 0.9), (-0.6, 2.6).
// Returns the count written, at most four, and stops early when max_lamps is smaller.
int venue_lamp_spots(float (*p_xz)[2], int max_lamps)
{
    static const float sLampZ[] = { -2.5f, -0.8f, 0.9f, 2.6f };
    static const float sLampX = 0.6f;
    int n = 0;
    for (float z : sLampZ) {
        if (n >= max_lamps) break;
        p_xz[n][0] = n % 2 == 0 ? sLampX : -sLampX;
        p_xz[n][1] = z;
        n++;
    }
    return n;
}

// ---------------------------------------------------------------------------
// The low-resolution room: what a puck's chrome shows of any venue, warm
// walls, a wooden floor and the lights over the table.

bool venue_write_lowres_room(DatakitContext* p_ctx)
{
    const std::string dir = std::string(KIT_DIR_VENUES) + "lowres/";
    bool b_ok = true;
    KitImage img;
    kit_image_init(&img, 16, 16, kit_rgb(0x5a3020));
    kit_image_noise(&img, 0.2f, 4.f, 3);
    b_ok = kit_image_write(p_ctx, (dir + "lowres_wall.png").c_str(), &img, false) && b_ok;
    kit_image_init(&img, 16, 16, kit_rgb(0x6a4424));
    kit_image_planks(&img, kit_rgb(0x6a4424), kit_rgb(0x3a2412), 2, 5, true);
    b_ok = kit_image_write(p_ctx, (dir + "lowres_floor.png").c_str(), &img, false) && b_ok;
    kit_image_init(&img, 8, 8, kit_rgb(0x1a1410));
    b_ok = kit_image_write(p_ctx, (dir + "lowres_ceiling.png").c_str(), &img, false) && b_ok;
    kit_image_init(&img, 8, 8, kit_rgb(0xfff0d0));
    b_ok = kit_image_write(p_ctx, (dir + "lowres_light.png").c_str(), &img, false) && b_ok;
    kit_image_init(&img, 32, 8, kit_rgb(0x402018));
    // Eight bottles in 32 pixels: each is 2 wide with 2 between, the first at 1 to 3 and the last
    // at 29 to 31.
    for (int k = 0; k < 8; k++) kit_image_rect(&img, (float)k * 4.f + 1.f, 2.f, (float)k * 4.f + 3.f, 7.f, kit_rgb(k % 2 ? 0xc08030 : 0x40a060));
    b_ok = kit_image_write(p_ctx, (dir + "lowres_bar.png").c_str(), &img, false) && b_ok;

    KitMesh mesh;
    kit_mesh_init(&mesh);
    const unsigned tiled = venue_flags_tiled();
    kit_mesh_material(&mesh, "lowres_floor.png", tiled);
    kit_mesh_box(&mesh, { -W, F - 0.05f, VENUE_NEAR_Z }, { W, F, VENUE_FAR_Z }, 0.5f, KIT_BOX_POS_Y);
    kit_mesh_material(&mesh, "lowres_ceiling.png", tiled);
    kit_mesh_box(&mesh, { -W, VENUE_CEILING_Y, VENUE_NEAR_Z }, { W, VENUE_CEILING_Y + 0.05f, VENUE_FAR_Z }, 0.5f,
                 KIT_BOX_NEG_Y);
    kit_mesh_material(&mesh, "lowres_wall.png", tiled);
    // One box from floor to ceiling, without a lower wall, trim or cut, because no bar shape
    // stands in front of it.
    kit_mesh_box(&mesh, { -W, F, VENUE_NEAR_Z }, { W, VENUE_CEILING_Y, VENUE_FAR_Z }, 0.5f,
                 KIT_BOX_POS_X | KIT_BOX_NEG_X | KIT_BOX_POS_Z | KIT_BOX_NEG_Z, true);
    // The bar's shelves along the far wall.
    kit_mesh_material(&mesh, "lowres_bar.png", venue_flags_emissive());
    // One lit picture stands for the whole back bar. It hangs 0.02 in front of the wall so the two
    // don't share a plane.
    kit_mesh_quad(&mesh, { 2.8f, F + 0.9f, VENUE_FAR_Z - 0.02f }, { -2.8f, F + 0.9f, VENUE_FAR_Z - 0.02f },
                  { -2.8f, F + 2.0f, VENUE_FAR_Z - 0.02f }, { 2.8f, F + 2.0f, VENUE_FAR_Z - 0.02f });
    // The lamps over the table, bright discs facing down.
    kit_mesh_material(&mesh, "lowres_light.png", venue_flags_emissive());
    float lamp_xz[4][2];
    // Uses the same spots as the real lamps, so their reflections agree. The limit of 4 is the
    // size of the array.
    int lamps = venue_lamp_spots(lamp_xz, 4);
    for (int i = 0; i < lamps; i++) {
        // Push and pop keep each shift to its own lamp; without them the shifts would add up from
        // one to the next.
        kit_mesh_push(&mesh);
        kit_mesh_translate(&mesh, lamp_xz[i][0], VENUE_LAMP_Y, lamp_xz[i][1]);
        kit_mesh_disc(&mesh, 0.28f, 0.f, 8, true);
        kit_mesh_pop(&mesh);
    }
    return kit_shape_write_mesh(p_ctx, (dir + "room.dts").c_str(), &mesh) && b_ok;
}
