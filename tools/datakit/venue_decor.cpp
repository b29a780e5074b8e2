// The venues' decorations: windows, posters, screens, pennants, barrels,
// dartboard, neon emblems, booths, plants, jukebox and mirrors, all in one
// shape per venue ("decor.dts"), with their pictures.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/datakit/kit_scene.h"
#include "tools/datakit/venue_build.h"

// Makes a venue's decorations in two halves, both steered by the bits of mDecor: one paints a PNG
// per kind of decoration, the other gathers all the shapes into a single mesh and writes it as
// decor.dts. The halves meet only through the file names, so a picture renamed in one must be
// renamed in the other. Most wall pieces are placed by wall_point in a viewer's coordinates (u, y,
// off), while free-standing ones use room coordinates directly. Some placements first ask whether
// a bar or a window already takes that stretch of wall. Nothing is kept between calls, so each
// venue depends only on its theme.
static const float F = KIT_FLOOR_Y;
// The side walls stand at x = +W and x = -W; the left wall is the one at +W, because a person
// looking towards +z has +x on the left.
static const float W = VENUE_HALF_WIDTH;
static const float KIT_DECOR_PI = 3.14159265f;

// The three walls a person in the room looks at, and a point on one: u runs
// to the viewer's right along the wall, y up, `off` out from the wall.
enum VenueWall { WALL_LEFT, WALL_RIGHT, WALL_FAR };

// Turns wall coordinates into room coordinates. On the left wall u equals z, on the right wall it
// is -z, and on the far wall it is -x, so u grows to the viewer's right on all three. For example
// u 2.6 on the right wall is z -2.6. A positive `off` moves the point into the room, which keeps
// pictures from lying in the same plane as the wall.
static KitVec wall_point(int wall, float u, float y, float off)
{
    switch (wall) {
    case WALL_LEFT: return KitVec{ W - off, y, u };
    case WALL_RIGHT: return KitVec{ -W + off, y, -u };
    // Any value other than the two side walls is treated as the far wall.
    default: return KitVec{ -u, y, VENUE_FAR_Z - off };
    }
}

// A picture on a wall, centred on (u, y), upright.
static void wall_panel(KitMesh* p_mesh, int wall, float u, float y, float half_w, float half_h, float off)
{
    // The corners go bottom left, bottom right, top right, top left as the viewer sees them, which
    // is counter-clockwise on each wall. Keep this order, since it decides which side the quad
    // faces and which way up the picture is.
    kit_mesh_quad(p_mesh, wall_point(wall, u - half_w, y - half_h, off), wall_point(wall, u + half_w, y - half_h, off),
                  wall_point(wall, u + half_w, y + half_h, off), wall_point(wall, u - half_w, y + half_h, off));
}

// A frame of four bars round a picture.
static void wall_frame(KitMesh* p_mesh, int wall, float u, float y, float half_w, float half_h, float bar, float off)
{
    // The top and bottom bars are longer by one bar width at each end and so fill the corners; the
    // side bars span only the picture's height and do not overlap them. A 0.6 by 0.62 half-size
    // window with a 0.07 bar gets outer half sizes of 0.67 and 0.69.
    wall_panel(p_mesh, wall, u, y + half_h + bar * 0.5f, half_w + bar, bar * 0.5f, off);
    wall_panel(p_mesh, wall, u, y - half_h - bar * 0.5f, half_w + bar, bar * 0.5f, off);
    wall_panel(p_mesh, wall, u - half_w - bar * 0.5f, y, bar * 0.5f, half_h, off);
    wall_panel(p_mesh, wall, u + half_w + bar * 0.5f, y, bar * 0.5f, half_h, off);
}

// The side walls' free stretches: the side bar takes the left wall from z
// 0.5 to 5.9.
static bool left_wall_free(const VenueTheme* p_theme, float z)
{
    // The limits leave 0.4 beyond each end of the bar, because z is the middle of the thing to be
    // hung. A framed poster reaches 0.36 to each side and therefore fits at z 0.1 or 6.3. With any
    // other layout the whole wall counts as free.
    return p_theme->mLayout != LAYOUT_BAR_SIDE || z < 0.1f || z > 6.3f;
}

// The right-hand wall is free where no window stands.
static const float sWindowZ[3] = { -1.2f, 1.6f, 4.4f };

static bool right_wall_free(const VenueTheme* p_theme, float z)
{
    // Takes room z, not wall u, so a caller holding u must negate it first.
    if (!(p_theme->mDecor & DECOR_WINDOWS)) return true;
    for (float wz : sWindowZ) {
        // The distance is between middles, so it has to cover half a window as well as half of the
        // thing beside it. z -2.6 is 1.4 from the nearest window and is free; z 4.8 is only 0.4
        // from the window at 4.4 and is not.
        if (fabsf(z - wz) < 1.0f) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Pictures

static void paint_window(KitImage* p_img, int view, uint32_t frame)
{
    // The picture is painted from back to front, each layer covering the one before, and row 0 is
    // the top. Positions are fractions of the size, but the glazing bars, building gaps and lit
    // windows are in pixels and do not scale with it.
    const int w = p_img->mWidth, h = p_img->mHeight;
    switch (view) {
    case VIEW_DUSK:
        kit_image_vgradient(p_img, 0.f, (float)h * 0.75f, kit_rgb(0x3a2a6a), kit_rgb(0xf08a3a));
        kit_image_disc(p_img, (float)w * 0.65f, (float)h * 0.62f, (float)w * 0.1f, kit_rgb(0xffd070));
        // One-pixel columns reaching down to the bottom edge form the hills. Two sine waves put
        // the ridge between 0.61 and 0.79 of the height, and being drawn after the sun they hide
        // its lower edge.
        for (int x = 0; x < w; x++) {
            float hill = (float)h * (0.7f + 0.06f * sinf((float)x * 0.07f) + 0.03f * sinf((float)x * 0.23f));
            kit_image_rect(p_img, (float)x, hill, (float)x + 1.f, (float)h, kit_rgb(0x2a1a18));
        }
        // A saguaro on the ridge.
        kit_image_rect(p_img, (float)w * 0.25f, (float)h * 0.48f, (float)w * 0.29f, (float)h * 0.75f, kit_rgb(0x1a1410));
        kit_image_rect(p_img, (float)w * 0.19f, (float)h * 0.56f, (float)w * 0.22f, (float)h * 0.64f, kit_rgb(0x1a1410));
        kit_image_rect(p_img, (float)w * 0.19f, (float)h * 0.62f, (float)w * 0.29f, (float)h * 0.65f, kit_rgb(0x1a1410));
        break;
    case VIEW_CITY:
    case VIEW_NIGHT:
        kit_image_vgradient(p_img, 0.f, (float)h, kit_rgb(0x060a1e), kit_rgb(0x1a2a50));
        // The stars are placed from the loop index and constants alone, and are painted before the
        // ridge or the buildings so that these cover the ones behind them.
        for (int k = 0; k < 40; k++)
            kit_image_disc(p_img, kit_hash(k, 1, 5) * (float)w, kit_hash(k, 2, 5) * (float)h * 0.5f, 0.6f, kit_rgb(0xffffff, 0.8f));
        if (view == VIEW_NIGHT) {
            kit_image_disc(p_img, (float)w * 0.7f, (float)h * 0.25f, (float)w * 0.08f, kit_rgb(0xf0f0d8));
            for (int x = 0; x < w; x++) {
                float ridge = (float)h * (0.78f + 0.05f * sinf((float)x * 0.05f));
                kit_image_rect(p_img, (float)x, ridge, (float)x + 1.f, (float)h, kit_rgb(0x0a0e14));
            }
        } else {
            // Nine buildings share the width with a one-pixel gap between them. At 128 pixels each
            // slot is 14.2 wide and each building 13.2.
            for (int b = 0; b < 9; b++) {
                float x0 = (float)b * (float)w / 9.f, bw = (float)w / 9.f - 1.f;
                float top = (float)h * (0.25f + 0.4f * kit_hash(b, 3, 9));
                kit_image_rect(p_img, x0, top, x0 + bw, (float)h, kit_rgb(0x0c1020));
                // The loop ends stay 2 pixels inside the building because a lit window is 2 pixels
                // wide. In a 13.2 pixel building the columns start at 2, 6 and 10, and the last
                // one ends at 12.
                for (float y = top + 3.f; y < (float)h - 2.f; y += 5.f)
                    for (float x = x0 + 2.f; x < x0 + bw - 2.f; x += 4.f)
                        if (kit_hash((int)x, (int)y, 11) < 0.45f)
                            kit_image_rect(p_img, x, y, x + 2.f, y + 2.f, kit_rgb(0xffd890, 0.9f));
            }
        }
        break;
    default:  // a street at night: the shops across the road
        kit_image_vgradient(p_img, 0.f, (float)h, kit_rgb(0x101420), kit_rgb(0x302820));
        kit_image_rect(p_img, 0.f, (float)h * 0.3f, (float)w, (float)h * 0.8f, kit_rgb(0x2a2018));
        kit_image_rect(p_img, (float)w * 0.1f, (float)h * 0.45f, (float)w * 0.45f, (float)h * 0.78f, kit_rgb(0xe0b060));
        kit_image_rect(p_img, (float)w * 0.55f, (float)h * 0.45f, (float)w * 0.9f, (float)h * 0.78f, kit_rgb(0x60a0d0));
        kit_image_glow(p_img, (float)w * 0.5f, (float)h * 0.2f, (float)w * 0.25f, kit_rgb(0xffe0a0, 0.8f));
        kit_image_rect(p_img, 0.f, (float)h * 0.8f, (float)w, (float)h, kit_rgb(0x181818));
        break;
    }
    // Glazing bars.
    KitColor bar = kit_rgb(frame);
    // The bars come last so that they lie over whichever view was painted. They are 4 pixels
    // thick, and the cross bar sits a little above the middle.
    kit_image_rect(p_img, (float)w * 0.5f - 2.f, 0.f, (float)w * 0.5f + 2.f, (float)h, bar);
    kit_image_rect(p_img, 0.f, (float)h * 0.45f - 2.f, (float)w, (float)h * 0.45f + 2.f, bar);
}

static void paint_poster(KitImage* p_img, const char* p_text, uint32_t colour, int seed)
{
    const float w = (float)p_img->mWidth, h = (float)p_img->mHeight;
    KitColor base = kit_rgb(colour);
    kit_image_init(p_img, p_img->mWidth, p_img->mHeight, base);
    // Both ends of this gradient are translucent, so it only lightens the top and darkens the
    // bottom of the base colour instead of replacing it.
    kit_image_vgradient(p_img, 0.f, h, kit_rgb(0xffffff, 0.15f), kit_rgb(0x000000, 0.25f));
    KitColor ink = kit_rgb(0xf8f0d8);
    kit_image_rect_outline(p_img, 3.f, 3.f, w - 3.f, h - 3.f, 2.f, ink);
    // An emblem over the words.
    switch (seed % 3) {
    // The seed is the poster's index, so the emblems repeat after three: posters 0 and 3 both get
    // the star.
    case 0: kit_image_star(p_img, w * 0.5f, h * 0.35f, w * 0.28f, w * 0.12f, 5, 0.f, ink); break;
    // The ring is made by painting a smaller disc of the base colour over the ink, so its hole
    // shows the plain base without the gradient.
    case 1: kit_image_disc(p_img, w * 0.5f, h * 0.35f, w * 0.24f, ink); kit_image_disc(p_img, w * 0.5f, h * 0.35f, w * 0.16f, base); break;
    default: kit_image_ring(p_img, w * 0.5f, h * 0.35f, w * 0.22f, 3.f, ink); kit_image_line(p_img, w * 0.3f, h * 0.35f, w * 0.7f, h * 0.35f, 3.f, ink); break;
    }
    // Up to two lines of text, split at a blank.
    char first[64] = "", second[64] = "";
    const char* p_space = strchr(p_text, ' ');
    // Only the first blank splits the text, and only when it is longer than 8 characters. "ICE
    // COLD" has 8 and stays on one line; "LIVE MUSIC TONIGHT" becomes "LIVE" over "MUSIC TONIGHT".
    // Each line is cut at 63 bytes by its buffer.
    if (p_space != nullptr && strlen(p_text) > 8) {
        snprintf(first, sizeof first, "%.*s", (int)(p_space - p_text), p_text);
        snprintf(second, sizeof second, "%s", p_space + 1);
    } else {
        snprintf(first, sizeof first, "%s", p_text);
    }
    kit_image_text(p_img, first, w * 0.5f, h * 0.7f, h * 0.1f, ink, KIT_FACE_CONDENSED_BOLD, w * 0.85f);
    if (second[0] != '\0') kit_image_text(p_img, second, w * 0.5f, h * 0.84f, h * 0.08f, ink, KIT_FACE_CONDENSED_BOLD, w * 0.85f);
    // The grain goes on after the lettering so that ink and paper are worn alike.
    kit_image_noise(p_img, 0.1f, 4.f, seed);
}

static void paint_tv(KitImage* p_img, int sport)
{
    const float w = (float)p_img->mWidth, h = (float)p_img->mHeight;
    kit_image_init(p_img, p_img->mWidth, p_img->mHeight, kit_rgb(0x2a7a32));
    kit_image_stripes(p_img, kit_rgb(0x2e8a38), kit_rgb(0x26702c), 8, 0.f);
    KitColor line = kit_rgb(0xe8e8e8);
    if (sport == 0) {
        // A ball field: the diamond and the infield dirt.
        const float xy[8] = { w * 0.5f, h * 0.35f, w * 0.72f, h * 0.62f, w * 0.5f, h * 0.9f, w * 0.28f, h * 0.62f };
        kit_image_polygon(p_img, xy, 4, kit_rgb(0xb08050));
        kit_image_line(p_img, w * 0.5f, h * 0.9f, w * 0.05f, h * 0.3f, 1.5f, line);
        kit_image_line(p_img, w * 0.5f, h * 0.9f, w * 0.95f, h * 0.3f, 1.5f, line);
    } else {
        kit_image_rect_outline(p_img, w * 0.05f, h * 0.2f, w * 0.95f, h * 0.95f, 1.5f, line);
        kit_image_line(p_img, w * 0.5f, h * 0.2f, w * 0.5f, h * 0.95f, 1.5f, line);
        kit_image_ring(p_img, w * 0.5f, h * 0.58f, h * 0.15f, 1.5f, line);
    }
    // The score strip is painted over the top 16 percent after the field, so it covers any field
    // line that reaches up there.
    kit_image_rect(p_img, 0.f, 0.f, w, h * 0.16f, kit_rgb(0x101828));
    kit_image_text(p_img, sport == 0 ? "HOME 3  AWAY 2" : "RED 1 - 1 BLUE", w * 0.5f, h * 0.08f, h * 0.08f, kit_rgb(0xffffff),
                   KIT_FACE_SANS_BOLD, w * 0.9f);
}

static void paint_dartboard(KitImage* p_img)
{
    // The width is used for both directions, so the image must be square.
    const int n = p_img->mWidth;
    const float c = (float)n * 0.5f;
    kit_image_init(p_img, n, n, kit_rgb(0x101010));
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            float dx = (float)x + 0.5f - c, dy = (float)y + 0.5f - c;
            // The radius is scaled so that 1 is the middle of an image edge; the corners come out
            // above 1 and fall into the dark surround.
            float r = hypotf(dx, dy) / c;
            float a = atan2f(dy, dx) + KIT_DECOR_PI / 20.f;
            // There are 20 wedges of 18 degrees, and the added half wedge centres one on each
            // axis: straight right gives 10.5, so wedge 10. Just on either side of straight left
            // the value is 0.5 or 20.5, and the modulo turns the second into wedge 0 too, so no
            // seam shows there.
            int sector = (int)floorf((a + KIT_DECOR_PI) / (2.f * KIT_DECOR_PI) * 20.f) % 20;
            KitColor k = kit_rgb(sector % 2 ? 0x101010 : 0xf0e0c0);
            // The tests run in order and later ones override earlier ones: first the two narrow
            // scoring rings, then the green centre, then the red spot inside it. The red spot must
            // stay after the green one, whose range includes it.
            if ((r > 0.58f && r < 0.64f) || (r > 0.9f && r < 0.96f)) k = kit_rgb(sector % 2 ? 0xc02020 : 0x208030);
            if (r < 0.1f) k = kit_rgb(0x208030);
            if (r < 0.05f) k = kit_rgb(0xc02020);
            if (r > 0.96f) k = kit_rgb(0x202020);
            kit_image_set(p_img, x, y, k);
        }
}

// A neon emblem: a coloured outline with a soft glow.
static void paint_neon_star(KitImage* p_img, uint32_t colour)
{
    const float n = (float)p_img->mWidth;
    kit_image_init(p_img, p_img->mWidth, p_img->mHeight, kit_rgb(colour, 0.f));
    KitImage glow;
    kit_image_init(&glow, p_img->mWidth, p_img->mHeight, kit_rgb(colour, 0.f));
    for (int i = 0; i < 10; i++) {
        // The ten edges join outer and inner corners in turn, 36 degrees apart. Edge 0 runs from
        // the top tip (radius 0.42n at -90 degrees, which is up because y grows downwards) to an
        // inner corner at 0.17n and -54 degrees, where edge 1 begins.
        float r0 = i % 2 == 0 ? n * 0.42f : n * 0.17f, r1 = i % 2 == 0 ? n * 0.17f : n * 0.42f;
        float a0 = -KIT_DECOR_PI / 2.f + (float)i * KIT_DECOR_PI / 5.f, a1 = a0 + KIT_DECOR_PI / 5.f;
        float x0 = n * 0.5f + r0 * cosf(a0), y0 = n * 0.52f + r0 * sinf(a0);
        float x1 = n * 0.5f + r1 * cosf(a1), y1 = n * 0.52f + r1 * sinf(a1);
        // The same edge goes into two images: a thick one in the pure colour, to be blurred, and a
        // thin whitened one that stays sharp.
        kit_image_line(&glow, x0, y0, x1, y1, 6.f, kit_rgb(colour));
        kit_image_line(p_img, x0, y0, x1, y1, 3.f, kit_mix(kit_rgb(colour), kit_rgb(0xffffff), 0.5f));
    }
    kit_image_blur(&glow, 3);
    // The sharp lines are laid over the blurred copy, which then becomes the result. Blurring
    // after this step would soften the tube as well.
    kit_image_draw(&glow, p_img, 0, 0);
    *p_img = glow;
}

static void paint_neon_shamrock(KitImage* p_img, uint32_t colour)
{
    const float n = (float)p_img->mWidth;
    kit_image_init(p_img, p_img->mWidth, p_img->mHeight, kit_rgb(colour, 0.f));
    KitColor k = kit_rgb(colour), core = kit_mix(k, kit_rgb(0xffffff), 0.4f);
    const float leaf[3][2] = { { 0.5f, 0.3f }, { 0.3f, 0.52f }, { 0.7f, 0.52f } };
    for (const auto& l : leaf) {
        // Each leaf is two overlapping discs side by side, which gives it a notch at the top and
        // bottom.
        kit_image_disc(p_img, n * (l[0] - 0.07f), n * l[1], n * 0.13f, k);
        kit_image_disc(p_img, n * (l[0] + 0.07f), n * l[1], n * 0.13f, k);
    }
    kit_image_line(p_img, n * 0.5f, n * 0.5f, n * 0.6f, n * 0.92f, n * 0.06f, k);
    // The copy is taken before the pale cores are added, so the halo keeps the pure colour and
    // only the sharp layer has bright centres.
    KitImage glow = *p_img;
    kit_image_blur(&glow, 3);
    for (const auto& l : leaf) kit_image_disc(p_img, n * l[0], n * l[1], n * 0.06f, core);
    kit_image_draw(&glow, p_img, 0, 0);
    *p_img = glow;
}

static void paint_barrel(KitImage* p_img)
{
    kit_image_planks(p_img, kit_rgb(0x8a5a2a), kit_rgb(0x5a3414), 8, 19, true);
    const float h = (float)p_img->mHeight;
    // The hoops lie in mirrored pairs about the middle of the height, each 4 pixels thick.
    for (float y : { 0.12f, 0.3f, 0.7f, 0.88f }) kit_image_rect(p_img, 0.f, h * y - 2.f, (float)p_img->mWidth, h * y + 2.f, kit_rgb(0x2a2a2a));
}

static void paint_jukebox(KitImage* p_img)
{
    const float w = (float)p_img->mWidth, h = (float)p_img->mHeight;
    kit_image_init(p_img, p_img->mWidth, p_img->mHeight, kit_rgb(0x3a1a10));
    kit_image_vgradient(p_img, 0.f, h * 0.5f, kit_rgb(0xff6020), kit_rgb(0xffd040));
    const uint32_t tubes[4] = { 0xff3030, 0xffd020, 0x30c0ff, 0x40ff60 };
    // Each tube is 0.08 of the width and they start 0.2 apart: 0.12 to 0.20, 0.32 to 0.40, and so
    // on up to 0.80.
    for (int i = 0; i < 4; i++) kit_image_rect(p_img, w * (0.12f + 0.2f * (float)i), h * 0.08f, w * (0.2f + 0.2f * (float)i), h * 0.5f, kit_rgb(tubes[i]));
    kit_image_rect(p_img, w * 0.15f, h * 0.55f, w * 0.85f, h * 0.75f, kit_rgb(0x201010));
    for (float y = h * 0.58f; y < h * 0.73f; y += 4.f) kit_image_rect(p_img, w * 0.2f, y, w * 0.8f, y + 2.f, kit_rgb(0xf0e0b0));
    kit_image_rect(p_img, w * 0.2f, h * 0.8f, w * 0.8f, h * 0.95f, kit_rgb(0x806040));
}

static bool decor_write(DatakitContext* p_ctx, const VenueTheme* p_theme, const char* p_file, const KitImage* p_img,
                        bool b_alpha)
{
    // The file name is appended as it stands, which relies on venue_dir ending in a slash.
    return kit_image_write(p_ctx, (venue_dir(p_theme) + p_file).c_str(), p_img, b_alpha);
}

// Paints and writes the pictures for the decorations that are switched on, reusing one image that
// is initialised anew for each. The shapes also name trim.png, bar_top.png and mirror.png, which
// are not written here. Returns false if any write failed.
bool venue_write_decor_pictures(DatakitContext* p_ctx, const VenueTheme* p_theme)
{
    bool b_ok = true;
    KitImage img;
    unsigned d = p_theme->mDecor;
    if (d & DECOR_WINDOWS) {
        kit_image_init(&img, 128, 128, kit_rgb(0));
        paint_window(&img, p_theme->mWindowView, p_theme->mTrim);
        // The write stands before `&& b_ok` so that it is always carried out; the other way round,
        // one failure would skip the remaining pictures.
        b_ok = decor_write(p_ctx, p_theme, "window.png", &img, false) && b_ok;
    }
    if (d & DECOR_POSTERS) {
        // The list ends at the first null text, so a poster after a gap is not painted. File names
        // count from 1, and decor_posters uses the same numbering and the same end.
        for (int i = 0; i < VENUE_MAX_POSTERS && p_theme->mpPosters[i] != nullptr; i++) {
            kit_image_init(&img, 64, 96, kit_rgb(0));
            paint_poster(&img, p_theme->mpPosters[i], p_theme->mPosterColours[i], i);
            char name[32];
            snprintf(name, sizeof name, "poster%d.png", i + 1);
            b_ok = decor_write(p_ctx, p_theme, name, &img, false) && b_ok;
        }
    }
    if (d & DECOR_TVS) {
        for (int i = 0; i < 2; i++) {
            kit_image_init(&img, 128, 72, kit_rgb(0));
            paint_tv(&img, i);
            b_ok = decor_write(p_ctx, p_theme, i == 0 ? "tv1.png" : "tv2.png", &img, false) && b_ok;
        }
    }
    if (d & DECOR_PENNANTS) {
        kit_image_init(&img, 64, 16, kit_rgb(0));
        const uint32_t colours[4] = { 0xc02020, 0xf0f0f0, 0x2040b0, 0xf0c020 };
        // Four flat squares of 16 pixels, a quarter of the width each. decor_pennants samples the
        // middle of a quarter, so the number and order of the colours are tied to its texture
        // coordinates.
        for (int i = 0; i < 4; i++) kit_image_rect(&img, (float)i * 16.f, 0.f, (float)i * 16.f + 16.f, 16.f, kit_rgb(colours[i]));
        b_ok = decor_write(p_ctx, p_theme, "pennant.png", &img, false) && b_ok;
    }
    if (d & DECOR_BARRELS) {
        kit_image_init(&img, 64, 64, kit_rgb(0));
        paint_barrel(&img);
        b_ok = decor_write(p_ctx, p_theme, "barrel.png", &img, false) && b_ok;
    }
    if (d & DECOR_DARTBOARD) {
        kit_image_init(&img, 64, 64, kit_rgb(0));
        paint_dartboard(&img);
        b_ok = decor_write(p_ctx, p_theme, "dartboard.png", &img, false) && b_ok;
    }
    if (d & DECOR_STAR) {
        kit_image_init(&img, 64, 64, kit_rgb(0));
        paint_neon_star(&img, 0xffd040);
        b_ok = decor_write(p_ctx, p_theme, "neon_star.png", &img, true) && b_ok;
    }
    if (d & DECOR_SHAMROCK) {
        kit_image_init(&img, 64, 64, kit_rgb(0));
        paint_neon_shamrock(&img, 0x30e050);
        b_ok = decor_write(p_ctx, p_theme, "neon_shamrock.png", &img, true) && b_ok;
    }
    if (d & DECOR_BOOTHS) {
        kit_image_init(&img, 32, 32, kit_rgb(p_theme->mStoolSeat));
        // Dark seams, one pixel wide and 8 apart, starting at 4 so that the spacing stays even
        // where the picture repeats.
        for (float x = 4.f; x < 32.f; x += 8.f) kit_image_rect(&img, x, 0.f, x + 1.f, 32.f, kit_rgb(0x000000, 0.3f));
        kit_image_noise(&img, 0.12f, 4.f, 13);
        b_ok = decor_write(p_ctx, p_theme, "booth.png", &img, false) && b_ok;
    }
    if (d & DECOR_PLANTS) {
        kit_image_init(&img, 32, 32, kit_rgb(0x2a6a2a));
        for (int k = 0; k < 30; k++)
            kit_image_disc(&img, kit_hash(k, 0, 3) * 32.f, kit_hash(k, 1, 3) * 32.f, 2.5f, kit_rgb(k % 2 ? 0x4a9a3a : 0x1a4a1a));
        b_ok = decor_write(p_ctx, p_theme, "plant.png", &img, false) && b_ok;
    }
    if (d & DECOR_JUKEBOX) {
        kit_image_init(&img, 64, 128, kit_rgb(0));
        paint_jukebox(&img);
        b_ok = decor_write(p_ctx, p_theme, "jukebox.png", &img, false) && b_ok;
    }
    // Written whatever the theme asks for, because frames, screens, table legs, the pennant cord
    // and the fallback shape all use it.
    kit_image_init(&img, 16, 16, kit_rgb(0x141414));
    b_ok = decor_write(p_ctx, p_theme, "black.png", &img, false) && b_ok;
    return b_ok;
}

// ---------------------------------------------------------------------------
// The shape

static void decor_windows(KitMesh* p_mesh)
{
    for (float z : sWindowZ) {
        float u = -z;  // on the right-hand wall u runs along -z
        kit_mesh_material(p_mesh, "window.png", venue_flags_emissive());
        // A material applies to the shapes added after it, so each picture and its surround need
        // their own call. The glass is 0.01 out from the wall and the frame 0.02, which keeps the
        // three surfaces apart.
        wall_panel(p_mesh, WALL_RIGHT, u, F + 1.65f, 0.6f, 0.62f, 0.01f);
        kit_mesh_material(p_mesh, "trim.png", venue_flags_tiled());
        wall_frame(p_mesh, WALL_RIGHT, u, F + 1.65f, 0.6f, 0.62f, 0.07f, 0.02f);
        // The sill is given in room coordinates and so uses z, not u. It juts 0.12 into the room
        // and is slightly wider than the frame, 0.7 against 0.67 to each side.
        kit_mesh_box(p_mesh, { -W, F + 0.98f, z - 0.7f }, { -W + 0.12f, F + 1.02f, z + 0.7f }, 2.f);
    }
}

static void decor_posters(KitMesh* p_mesh, const VenueTheme* p_theme)
{
    // Places along the walls, used in turn where they are free.
    struct Spot { int mWall; float mU; };
    // The order is the order of preference. With a side bar and windows only -2.4, 2.6 and -5.2
    // are left, so at most three posters hang.
    const Spot spots[6] = { { WALL_LEFT, -2.4f }, { WALL_LEFT, 1.8f }, { WALL_RIGHT, 2.6f }, { WALL_LEFT, 4.6f },
                            { WALL_RIGHT, -4.8f }, { WALL_LEFT, -5.2f } };
    int poster = 0;
    for (const Spot& spot : spots) {
        // `poster` advances only when one is hung, so a blocked place does not use up a picture.
        // With a side bar the second place is skipped and poster 2 goes to the third.
        if (poster >= VENUE_MAX_POSTERS || p_theme->mpPosters[poster] == nullptr) break;
        if (spot.mWall == WALL_LEFT && !left_wall_free(p_theme, spot.mU)) continue;
        // The test wants room z, which on this wall is -u; on the left wall u already is z.
        if (spot.mWall == WALL_RIGHT && !right_wall_free(p_theme, -spot.mU)) continue;
        char name[32];
        snprintf(name, sizeof name, "poster%d.png", poster + 1);
        kit_mesh_material(p_mesh, name, 0);
        wall_panel(p_mesh, spot.mWall, spot.mU, F + 1.6f, 0.32f, 0.46f, 0.02f);
        kit_mesh_material(p_mesh, "black.png", 0);
        wall_frame(p_mesh, spot.mWall, spot.mU, F + 1.6f, 0.32f, 0.46f, 0.04f, 0.025f);
        poster++;
    }
}

static void decor_tv(KitMesh* p_mesh, int wall, float u, float y, const char* p_picture)
{
    kit_mesh_material(p_mesh, "black.png", 0);
    KitVec c = wall_point(wall, u, y, 0.06f);
    // Turns the local +z of the screen towards the room: -x from the left wall, +x from the right
    // one, -z from the far one.
    float yaw = wall == WALL_LEFT ? -90.f : (wall == WALL_RIGHT ? 90.f : 180.f);
    kit_mesh_push(p_mesh);
    kit_mesh_translate(p_mesh, c.mX, c.mY, c.mZ);
    kit_mesh_rotate_y(p_mesh, yaw);
    // The set in its own frame, its screen facing +z.
    kit_mesh_box(p_mesh, { -0.55f, -0.33f, -0.05f }, { 0.55f, 0.33f, 0.03f }, 0.f);
    kit_mesh_material(p_mesh, p_picture, venue_flags_emissive());
    kit_mesh_quad(p_mesh, { -0.5f, -0.28f, 0.032f }, { 0.5f, -0.28f, 0.032f }, { 0.5f, 0.28f, 0.032f }, { -0.5f, 0.28f, 0.032f });
    kit_mesh_pop(p_mesh);
}

static void decor_pennants(KitMesh* p_mesh)
{
    kit_mesh_material(p_mesh, "pennant.png", 0);
    const int count = 16;
    for (int i = 0; i < count; i++) {
        // Sixteen pennants fill 7.2 of wall, 0.45 each; the first runs from u -3.6 to -3.15.
        float u0 = -3.6f + 7.2f * (float)i / (float)count, u1 = u0 + 7.2f / (float)count;
        // The sag follows half a sine wave taken at each pennant's middle: about 0.01 at the ends
        // and almost the full 0.12 in the centre.
        float sag = 0.12f * sinf(KIT_DECOR_PI * ((float)i + 0.5f) / (float)count);
        float y = VENUE_CEILING_Y - 0.35f - sag;
        // All three corners share one texture u, the middle of a colour square (0.125, 0.375,
        // 0.625 or 0.875), so each pennant is a single colour and does not bleed into the next.
        float tex = (float)(i % 4) * 0.25f + 0.125f;
        float uv[8] = { tex, 0.f, tex, 0.f, tex, 1.f, tex, 1.f };
        KitVec a = wall_point(WALL_FAR, u0 + 0.03f, y, 0.05f), b = wall_point(WALL_FAR, u1 - 0.03f, y, 0.05f);
        KitVec tip = wall_point(WALL_FAR, (u0 + u1) * 0.5f, y - 0.3f, 0.05f);
        unsigned ia = kit_mesh_vertex(p_mesh, a, { 0.f, 0.f, -1.f }, uv[0], uv[1]);
        unsigned ib = kit_mesh_vertex(p_mesh, b, { 0.f, 0.f, -1.f }, uv[2], uv[3]);
        unsigned it = kit_mesh_vertex(p_mesh, tip, { 0.f, 0.f, -1.f }, uv[4], uv[5]);
        // Tip, right, left is counter-clockwise seen from the room, which agrees with the normal
        // towards -z and with the order in wall_panel.
        kit_mesh_triangle(p_mesh, it, ib, ia);
    }
    kit_mesh_material(p_mesh, "black.png", 0);
    kit_mesh_beam(p_mesh, wall_point(WALL_FAR, -3.6f, VENUE_CEILING_Y - 0.35f, 0.05f),
                  wall_point(WALL_FAR, 3.6f, VENUE_CEILING_Y - 0.35f, 0.05f), 0.01f, 4.f);
}

static void decor_barrel(KitMesh* p_mesh, float x, float y, float z)
{
    kit_mesh_material(p_mesh, "barrel.png", venue_flags_tiled());
    kit_mesh_push(p_mesh);
    kit_mesh_translate(p_mesh, x, y, z);
    // Two tapered halves meet at radius 0.31 halfway up and form the bulge. The total height of
    // 0.84 is also the offset used to stand one barrel on others, so change both together.
    kit_mesh_cylinder(p_mesh, 0.27f, 0.31f, 0.f, 0.42f, 14, true, false);
    kit_mesh_cylinder(p_mesh, 0.31f, 0.27f, 0.42f, 0.84f, 14, false, true);
    kit_mesh_pop(p_mesh);
}

static void decor_neon(KitMesh* p_mesh, const char* p_picture, int wall, float u, float y, float half)
{
    kit_mesh_material(p_mesh, p_picture, venue_flags_glow());
    wall_panel(p_mesh, wall, u, y, half, half, 0.03f);
}

static void decor_booths(KitMesh* p_mesh)
{
    const float zs[2] = { -4.6f, -2.0f };
    for (float z : zs) {
        kit_mesh_material(p_mesh, "booth.png", venue_flags_tiled());
        for (int side = -1; side <= 1; side += 2) {
            // The two benches mirror each other about the table. For the booth at -2.0 the benches
            // are centred at -2.75 and -1.25, and the backs lie a further 0.25 outwards, at -3.0
            // and -1.0.
            float bz = z + (float)side * 0.75f;
            kit_mesh_box(p_mesh, { -W, F, bz - 0.3f }, { -W + 0.75f, F + 0.45f, bz + 0.3f }, 2.f);
            float back_z = bz + (float)side * 0.25f;
            kit_mesh_box(p_mesh, { -W, F + 0.45f, back_z - 0.06f }, { -W + 0.75f, F + 1.2f, back_z + 0.06f }, 2.f);
        }
        kit_mesh_material(p_mesh, "bar_top.png", venue_flags_tiled());
        // The top reaches 0.4 to each side and the benches begin at 0.45, leaving 0.05 between
        // them. Its underside at 0.72 is where the leg ends.
        kit_mesh_box(p_mesh, { -W, F + 0.72f, z - 0.4f }, { -W + 0.8f, F + 0.76f, z + 0.4f }, 2.f);
        kit_mesh_material(p_mesh, "black.png", 0);
        kit_mesh_box(p_mesh, { -W + 0.35f, F, z - 0.05f }, { -W + 0.45f, F + 0.72f, z + 0.05f }, 2.f);
    }
}

static void decor_plant(KitMesh* p_mesh, float x, float z)
{
    kit_mesh_material(p_mesh, "trim.png", venue_flags_tiled());
    kit_mesh_push(p_mesh);
    kit_mesh_translate(p_mesh, x, F, z);
    kit_mesh_cylinder(p_mesh, 0.17f, 0.22f, 0.f, 0.45f, 12, false, true);
    kit_mesh_material(p_mesh, "plant.png", venue_flags_tiled());
    // Each row is the x, y, z and radius of a clump of leaves, measured from the foot of the pot.
    // The inner push and pop keep one clump's offset from adding to the next.
    const float blobs[4][4] = { { 0.f, 0.9f, 0.f, 0.32f }, { 0.15f, 0.7f, 0.1f, 0.22f }, { -0.14f, 0.75f, -0.08f, 0.24f },
                                { 0.02f, 1.15f, 0.05f, 0.2f } };
    for (const auto& b : blobs) {
        kit_mesh_push(p_mesh);
        kit_mesh_translate(p_mesh, b[0], b[1], b[2]);
        kit_mesh_sphere(p_mesh, b[3], b[3] * 1.1f, b[3], 9, 6);
        kit_mesh_pop(p_mesh);
    }
    kit_mesh_pop(p_mesh);
}

static void decor_jukebox(KitMesh* p_mesh, const VenueTheme* p_theme)
{
    float z = left_wall_free(p_theme, -4.2f) ? -4.2f : -5.5f;
    kit_mesh_push(p_mesh);
    kit_mesh_translate(p_mesh, W - 0.4f, F, z);
    // Turns the front from +z to -x, into the room from the left wall. The back, 0.3 behind the
    // origin, then ends 0.1 short of the wall.
    kit_mesh_rotate_y(p_mesh, -90.f);
    // Its front faces +z in its own frame.
    kit_mesh_material(p_mesh, "trim.png", venue_flags_tiled());
    kit_mesh_box(p_mesh, { -0.45f, 0.f, -0.3f }, { 0.45f, 1.2f, 0.28f }, 2.f);
    kit_mesh_push(p_mesh);
    kit_mesh_translate(p_mesh, 0.f, 1.2f, -0.01f);
    kit_mesh_rotate_x(p_mesh, 90.f);
    // Lying along z with the box's half width as its radius and its axis at the box's top, the
    // cylinder shows only its upper half, a round top up to 1.65. Its front end at 0.27 stays
    // behind the picture at 0.285.
    kit_mesh_cylinder(p_mesh, 0.45f, 0.45f, -0.28f, 0.28f, 16, true, true);
    kit_mesh_pop(p_mesh);
    kit_mesh_material(p_mesh, "jukebox.png", venue_flags_emissive());
    kit_mesh_quad(p_mesh, { -0.38f, 0.1f, 0.285f }, { 0.38f, 0.1f, 0.285f }, { 0.38f, 1.45f, 0.285f }, { -0.38f, 1.45f, 0.285f });
    kit_mesh_pop(p_mesh);
}

// Adds the shapes of every decoration that is switched on to one mesh and writes it once at the
// end. The bits tested must match those in venue_write_decor_pictures, or a material would name a
// picture that was not written.
bool venue_write_decor(DatakitContext* p_ctx, const VenueTheme* p_theme)
{
    KitMesh mesh;
    kit_mesh_init(&mesh);
    unsigned d = p_theme->mDecor;
    if (d & DECOR_WINDOWS) decor_windows(&mesh);
    if (d & DECOR_POSTERS) decor_posters(&mesh, p_theme);
    if (d & DECOR_TVS) {
        // On the right wall u -5.6 is z 5.6, past the last window at 4.4; without windows the set
        // hangs nearer, at z 3.0.
        decor_tv(&mesh, WALL_RIGHT, d & DECOR_WINDOWS ? -5.6f : -3.0f, F + 2.0f, "tv1.png");
        decor_tv(&mesh, left_wall_free(p_theme, -1.0f) ? WALL_LEFT : WALL_RIGHT, -1.0f, F + 2.0f, "tv2.png");
    }
    if (d & DECOR_PENNANTS) decor_pennants(&mesh);
    if (d & DECOR_BARRELS) {
        decor_barrel(&mesh, -3.6f, F, 6.3f);
        decor_barrel(&mesh, -2.9f, F, 6.45f);
        decor_barrel(&mesh, -3.3f, F + 0.84f, 6.35f);
        decor_barrel(&mesh, -3.65f, F, 5.6f);
    }
    if (d & DECOR_DARTBOARD) {
        float u = left_wall_free(p_theme, -3.8f) ? -3.8f : -6.2f;
        kit_mesh_material(&mesh, "black.png", 0);
        // The black backing is larger than the board and lies behind it, 0.01 against 0.04 from
        // the wall, so it shows as a surround.
        wall_panel(&mesh, WALL_LEFT, u, F + 1.73f, 0.34f, 0.34f, 0.01f);
        kit_mesh_material(&mesh, "dartboard.png", 0);
        wall_panel(&mesh, WALL_LEFT, u, F + 1.73f, 0.23f, 0.23f, 0.04f);
    }
    if (d & DECOR_STAR) {
        // Over the shelves of a far bar, else beside the sign.
        bool b_far = p_theme->mLayout == LAYOUT_BAR_FAR;
        decor_neon(&mesh, "neon_star.png", WALL_FAR, b_far ? 2.0f : -2.0f, F + (b_far ? 2.45f : 1.95f), 0.42f);
    }
    if (d & DECOR_SHAMROCK) decor_neon(&mesh, "neon_shamrock.png", WALL_FAR, -3.2f, F + 2.0f, 0.35f);
    if (d & DECOR_BOOTHS) decor_booths(&mesh);
    if (d & DECOR_PLANTS) {
        decor_plant(&mesh, -3.7f, 6.4f);
        decor_plant(&mesh, 3.7f, -6.9f);
        if (p_theme->mLayout == LAYOUT_BAR_FAR) decor_plant(&mesh, 3.75f, 6.4f);
    }
    if (d & DECOR_JUKEBOX) decor_jukebox(&mesh, p_theme);
    if (d & DECOR_MIRRORS) {
        for (float u : { -3.2f, -0.6f }) {
            if (!left_wall_free(p_theme, u)) continue;
            kit_mesh_material(&mesh, "mirror.png", 0);
            wall_panel(&mesh, WALL_LEFT, u, F + 1.55f, 0.45f, 0.7f, 0.015f);
            kit_mesh_material(&mesh, "trim.png", venue_flags_tiled());
            wall_frame(&mesh, WALL_LEFT, u, F + 1.55f, 0.45f, 0.7f, 0.06f, 0.02f);
        }
    }
    // Reached when no bit is set, or when posters are the only decoration and the first text is
    // null. The one box keeps the shape from being written empty, and its black.png is written for
    // every venue.
    if (kit_mesh_vertex_count(&mesh) == 0) {
        // Every venue has at least its coat hooks by the door.
        kit_mesh_material(&mesh, "black.png", 0);
        kit_mesh_box(&mesh, { W - 0.05f, F + 1.6f, -6.0f }, { W, F + 1.7f, -5.0f }, 0.f);
    }
    return kit_shape_write_mesh(p_ctx, (venue_dir(p_theme) + "decor.dts").c_str(), &mesh);
}
