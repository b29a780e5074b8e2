// The table point maps: loading through the engine's bitmaps and lookups.
#include "sim/points_map.h"

#include "foundation/debug.h"
#include "platform/engine/gbitmap.h"
#include "platform/engine/res_manager.h"

static const char* const sPointsMapPaths[RULES_MAX] = {
    "data/models/tables/table_lucky_points.png",
    "data/models/tables/table_bumper_points.png",
    "data/models/tables/table_pyramid_points.png",
    "data/models/tables/table_pro_points.png",
    "data/models/tables/table_beginner_points.png",
};

// Index p - 1 holds the colour of p points.
static const uint32_t sPointsColors[SIM_POINTS_MAP_MAX_POINTS] = {
    0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF, 0x808080, 0x0000FF,
    0xFFC0C0, 0xC0C0FF, 0xC0FFC0, 0xFF8000, 0x008000, 0xC080FF, 0x00FF80, 0xFF0080,
};
enum { SIM_POINTS_MAP_NO_POINTS_COLOR = 0x000000 };

static GBitmap* spPointsMaps[RULES_MAX];

const char* sim_puck_points_map_path(int rules)
{
    return sim_rules_is_valid(rules) ? sPointsMapPaths[rules] : NULL;
}

uint32_t sim_points_map_color(int points)
{
    if (points < 1 || points > SIM_POINTS_MAP_MAX_POINTS) {
        return SIM_POINTS_MAP_NO_POINTS_COLOR;
    }
    return sPointsColors[points - 1];
}

int sim_points_map_points(uint32_t rgb)
{
    for (int ii = 0; ii < SIM_POINTS_MAP_MAX_POINTS; ii++) {
        if (sPointsColors[ii] == rgb) {
            return ii + 1;
        }
    }
    return 0;
}

void sim_puck_free_points_maps(void)
{
    for (int rules = 0; rules < RULES_MAX; rules++) {
        gbitmap_free(spPointsMaps[rules]);
        spPointsMaps[rules] = NULL;
    }
}

void sim_puck_load_points_maps(void)
{
    sim_puck_free_points_maps();
    for (int rules = 0; rules < RULES_MAX; rules++) {
        spPointsMaps[rules] = gbitmap_create();
        ResStream* p_stream = res_open_stream(sPointsMapPaths[rules]);
        bool b_ok = p_stream != NULL && spPointsMaps[rules] != NULL &&
                    gbitmap_read_png(spPointsMaps[rules], p_stream);
        res_close_stream(p_stream);
        if (!b_ok) {
            debug_logf("sim_puck_load_points_maps: unable to read %s, every puck on it scores 0",
                       sPointsMapPaths[rules]);
        }
    }
}

// The pixel index of a coordinate across `extent` (0 counts as 1) on a
// picture `size` pixels wide, truncated toward zero; -1 outside.
static int points_map_pixel(float coord, float min, float extent, int size)
{
    if (extent == 0.0f) {
        extent = 1.0f;
    }
    float f = (coord - min) / extent * (float)size;
    if (!(f > -1.0f) || !(f < (float)size)) {  // NaN falls out here too
        return -1;
    }
    return (int)f;
}

int sim_puck_lookup_points_map(int rules, const SIM_TABLE* p_table, const Vec4* p_pos)
{
    ASSERT_OR_RETURN(p_table != NULL, 0);
    ASSERT_OR_RETURN(p_pos != NULL, 0);
    if (!sim_rules_is_valid(rules)) {
        return 0;
    }
    const GBitmap* p_map = spPointsMaps[rules];
    if (p_map == NULL || p_map->mpBits == NULL) {
        return 0;
    }
    int column = points_map_pixel(p_pos->mX, p_table->MinX, p_table->MaxX - p_table->MinX, p_map->mWidth);
    int row = points_map_pixel(p_pos->mZ, p_table->MinZ, p_table->MaxZ - p_table->MinZ, p_map->mHeight);
    GColorRGBA color;
    if (column < 0 || row < 0 || !gbitmap_get_color(p_map, column, row, &color)) {
        return 0;
    }
    return sim_points_map_points(((uint32_t)color.mRed << 16) | ((uint32_t)color.mGreen << 8) | color.mBlue);
}
