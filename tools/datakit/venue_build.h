// The venue generator's own parts: the look of each bar room (its theme),
// and the builders of its pictures and shapes. Every venue has the same
// kinds of things (room, bar, stools, lamps, sign, decorations) in its own
// colours, surfaces and layout; the scenes place them around the table.
#pragma once

#include <cstdint>
#include <string>

#include "tools/datakit/datakit.h"
#include "tools/datakit/kit_image.h"
#include "tools/datakit/kit_mesh.h"

// The room: the table's surface is y 0, the floor KIT_FLOOR_Y.
#define VENUE_HALF_WIDTH 4.2f
#define VENUE_NEAR_Z    (-7.5f)
#define VENUE_FAR_Z     7.0f
#define VENUE_CEILING_Y 2.3f
#define VENUE_WAINSCOT  1.0f   // height of the lower wall above the floor

enum VenueSurface {
    SURF_PLAIN, SURF_PLANKS, SURF_BOARDS_ACROSS, SURF_BRICKS, SURF_STRIPES, SURF_TILES, SURF_CONCRETE, SURF_CARPET,
    SURF_PANELS
};

enum VenueLayout { LAYOUT_BAR_FAR, LAYOUT_BAR_SIDE };

enum VenueLamp { LAMP_DOME, LAMP_CONE, LAMP_LANTERN, LAMP_CAGE };

enum VenueDecor {
    DECOR_WINDOWS = 1 << 0,   // windows in the right-hand wall
    DECOR_POSTERS = 1 << 1,
    DECOR_TVS = 1 << 2,
    DECOR_PENNANTS = 1 << 3,
    DECOR_BARRELS = 1 << 4,
    DECOR_DARTBOARD = 1 << 5,
    DECOR_STAR = 1 << 6,
    DECOR_SHAMROCK = 1 << 7,
    DECOR_BOOTHS = 1 << 8,
    DECOR_PLANTS = 1 << 9,
    DECOR_JUKEBOX = 1 << 10,
    DECOR_MIRRORS = 1 << 11,
};

enum VenueWindowView { VIEW_DUSK, VIEW_CITY, VIEW_NIGHT, VIEW_STREET };

struct VenueCrowdSpot {
    const char* mpFigure;  // the crowd figure's name; null ends the list
    float mX, mZ;    // on the floor
    float mYaw;      // degrees, 0 faces +z
    float mSpeed;    // idle speed factor
};

enum { VENUE_MAX_CROWD = 10, VENUE_MAX_POSTERS = 4 };

struct VenueTheme {
    const char* mpName;        // folder and scene name
    const char* mpSignText;    // the sign over the bar
    const char* mpSignSmall;   // its second line (may be empty)
    int mSignFace;             // KitFace
    uint32_t mSignColour;      // neon
    uint32_t mSignBoard;       // the board behind it

    int mWallStyle;            // VenueSurface of the upper walls
    uint32_t mWallA, mWallB;
    int mWainscotStyle;
    uint32_t mWainscotA, mWainscotB;
    int mFloorStyle;
    uint32_t mFloorA, mFloorB;
    uint32_t mCeiling;
    uint32_t mTrim;            // skirting and rail

    int mLayout;
    uint32_t mBarFrontA, mBarFrontB;
    uint32_t mBarTop;
    uint32_t mBarRail;         // the foot rail (brass, chrome)
    uint32_t mShelf;
    uint32_t mBottleTints[4];

    uint32_t mStoolSeat, mStoolFrame;
    int mLampStyle;
    uint32_t mLampShade;
    uint32_t mLightColour;     // the glow and the pools of light

    unsigned mDecor;
    int mWindowView;
    const char* mpPosters[VENUE_MAX_POSTERS];  // texts of the framed posters
    uint32_t mPosterColours[VENUE_MAX_POSTERS];

    VenueCrowdSpot mCrowd[VENUE_MAX_CROWD];
};

// The venue's folder under the data root ("models/venues/<name>/") and the
// same as the scenes name it ("data/...").
std::string venue_dir(const VenueTheme* p_theme);
std::string venue_data_dir(const VenueTheme* p_theme);

// Materials and pictures.
bool venue_write_pictures(DatakitContext* p_ctx, const VenueTheme* p_theme);
void venue_paint_surface(KitImage* p_img, int style, uint32_t a, uint32_t b, int seed);

// Shapes, each written into the venue's folder.
bool venue_write_shapes(DatakitContext* p_ctx, const VenueTheme* p_theme);
bool venue_write_decor(DatakitContext* p_ctx, const VenueTheme* p_theme);
// The decoration pictures.
bool venue_write_decor_pictures(DatakitContext* p_ctx, const VenueTheme* p_theme);

// The generic low-resolution room of the reflections.
bool venue_write_lowres_room(DatakitContext* p_ctx);

// Material flags of the venue's materials.
unsigned venue_flags_tiled(void);
unsigned venue_flags_glow(void);      // additive, lit by itself
unsigned venue_flags_emissive(void);  // lit by itself
unsigned venue_flags_glass(void);     // translucent, lit by itself

// Where the stools of the bar stand (x, z, yaw); their count.
int venue_stool_spots(const VenueTheme* p_theme, float (*p_spots)[3], int max_spots);
// The pendant lamps along the table (x and z of each). They hang beside its
// middle line, by turns left and right, so that none stands between the
// overhead camera of the last shot's view and the table: from (0, 5, 0) the
// table's edges (0.254 from the middle) are seen 0.18 from the middle at the
// height of the lamps, and a lamp with its glow reaches 0.31 round its cord.
int venue_lamp_spots(float (*p_xz)[2], int max_lamps);
#define VENUE_LAMP_Y 1.55f
