// Generator "point_maps": the five table point maps
// "models/tables/table_{lucky,bumper,pyramid,pro,beginner}_points.png".
//
// Each map spans the default table: column 0 at MinX, row 0 at MinZ (the
// near end). A pixel takes the colour of the points of the last zone that
// holds its centre, exactly (no blending), or black (no points, a foul)
// outside every zone. The zones are those of point_zones.h, which the
// painted table markings share.
#include <cstdint>
#include <vector>

#include "sim/points_map.h"
#include "sim/sim_table.h"
#include "tools/datakit/datakit.h"
#include "tools/datakit/png_writer.h"
#include "tools/datakit/point_zones.h"

enum { POINT_MAP_WIDTH = 64, POINT_MAP_HEIGHT = 2048 };

static const double sMinX = SIM_TABLE_DEFAULT_MIN_X;
static const double sMaxX = SIM_TABLE_DEFAULT_MAX_X;
static const double sMinZ = SIM_TABLE_DEFAULT_MIN_Z;
static const double sMaxZ = SIM_TABLE_DEFAULT_MAX_Z;
static const int sPointMapRules[] = {
    RULES_LUCKY13, RULES_BUMPER, RULES_PYRAMID, RULES_PROFESSIONAL, RULES_BEGINNER,
};

static bool datakit_point_maps(DatakitContext* p_ctx)
{
    const double column_width = (sMaxX - sMinX) / POINT_MAP_WIDTH;
    const double row_depth = (sMaxZ - sMinZ) / POINT_MAP_HEIGHT;
    std::vector<uint8_t> pixels((size_t)POINT_MAP_WIDTH * POINT_MAP_HEIGHT * 3);
    bool b_ok = true;
    for (int rules : sPointMapRules) {
        for (int row = 0; row < POINT_MAP_HEIGHT; row++) {
            double z = sMinZ + (row + 0.5) * row_depth;
            for (int column = 0; column < POINT_MAP_WIDTH; column++) {
                double x = sMinX + (column + 0.5) * column_width;
                uint32_t rgb = sim_points_map_color(point_zones_points_at(rules, x, z));
                uint8_t* p = &pixels[((size_t)row * POINT_MAP_WIDTH + column) * 3];
                p[0] = (uint8_t)(rgb >> 16);
                p[1] = (uint8_t)(rgb >> 8);
                p[2] = (uint8_t)rgb;
            }
        }
        // The map's resource path without its "data/".
        const char* p_path = sim_puck_points_map_path(rules) + 5;
        b_ok = datakit_write_png(p_ctx, p_path, POINT_MAP_WIDTH, POINT_MAP_HEIGHT, DATAKIT_PNG_RGB,
                                 pixels.data()) && b_ok;
    }
    return b_ok;
}

DATAKIT_GENERATOR(point_maps, datakit_point_maps);
