// Generator "point_maps": the five table point maps
// "models/tables/table_{lucky,bumper,pyramid,pro,beginner}_points.png".
//
// Each map spans the default table: column 0 at MinX, row 0 at MinZ (the
// near end). A pixel takes the colour of the points of the last zone that
// holds its centre, exactly (no blending), or black (no points, a foul)
// outside every zone. Zones lie across the far end:
// - Lucky 13: thin bands along the table whose order along the centre line
//   matches the computer opponents' aim table (1 at z 2.30, 3 at 2.56, 6 at
//   2.69, 9 at 2.70, 8 at 2.71, 7 at 2.74, 13 at 2.83 around the target
//   point 2.82851, 4 at 2.86, 10 at 2.88, 5 at 2.90, 11 at 2.93, 12 at 3.07,
//   2 at 3.09), each band bounded half-way to its neighbours;
// - Bumper: 1 between the two bumper lines, then 2, 3 and 4 towards the end;
// - Pyramid: a stepped pyramid of 1 to 4 narrowing towards the far end;
// - Professional and Beginner: 1, 2 and 3 across the table, the beginner's
//   zones deeper.
// Every zone map scores 1 at z 2.5, 2 at z 2.8 and 3 at z 3.0 on the centre
// line. Scoring starts at the far foul line, 6 feet before the far end
// (Beginner: the middle of the table; Bumper: the near bumper line).
#include <cstdint>
#include <vector>

#include "sim/points_map.h"
#include "sim/sim_table.h"
#include "tools/datakit/datakit.h"
#include "tools/datakit/png_writer.h"

enum { POINT_MAP_WIDTH = 64, POINT_MAP_HEIGHT = 2048 };

static const double sMinX = SIM_TABLE_DEFAULT_MIN_X;
static const double sMaxX = SIM_TABLE_DEFAULT_MAX_X;
static const double sMinZ = SIM_TABLE_DEFAULT_MIN_Z;
static const double sMaxZ = SIM_TABLE_DEFAULT_MAX_Z;
static const double sBeyond = sMaxZ + 1.0;          // zones run to the far edge
static const double sFoulLine = sMaxZ - 1.8288;     // 6 feet before the far end
static const double sBumperNear = sMinZ + 2.0251;   // the bumper lines
static const double sBumperFar = sMaxZ - 0.735;

struct PointZone {
    double mZFrom;      // z of the zone's near edge
    double mZTo;        // z of its far edge (exclusive)
    double mHalfWidth;  // |x| below this; 0 for the whole width
    int mPoints;
};

static const PointZone sLuckyZones[] = {
    { sFoulLine, 2.430, 0, 1 },
    { 2.430, 2.625, 0, 3 },
    { 2.625, 2.695, 0, 6 },
    { 2.695, 2.705, 0, 9 },
    { 2.705, 2.725, 0, 8 },
    { 2.725, 2.785, 0, 7 },
    { 2.785, 2.845, 0, 13 },
    { 2.845, 2.870, 0, 4 },
    { 2.870, 2.890, 0, 10 },
    { 2.890, 2.915, 0, 5 },
    { 2.915, 3.000, 0, 11 },
    { 3.000, 3.080, 0, 12 },
    { 3.080, sBeyond, 0, 2 },
};

static const PointZone sBumperZones[] = {
    { sBumperNear, sBumperFar, 0, 1 },
    { sBumperFar, 2.950, 0, 2 },
    { 2.950, 3.200, 0, 3 },
    { 3.200, sBeyond, 0, 4 },
};

static const PointZone sPyramidZones[] = {
    { sFoulLine, sBeyond, 0, 1 },
    { 2.650, sBeyond, 0.1905, 2 },
    { 2.950, sBeyond, 0.1270, 3 },
    { 3.200, sBeyond, 0.0635, 4 },
};

static const PointZone sProZones[] = {
    { sFoulLine, 2.750, 0, 1 },
    { 2.750, 2.980, 0, 2 },
    { 2.980, sBeyond, 0, 3 },
};

static const PointZone sBeginnerZones[] = {
    { 0.000, 2.600, 0, 1 },
    { 2.600, 2.900, 0, 2 },
    { 2.900, sBeyond, 0, 3 },
};

struct PointMapDef {
    int mRules;
    const PointZone* mpZones;
    int mNumZones;
};

#define POINT_MAP_DEF(rules, zones) { rules, zones, (int)(sizeof zones / sizeof zones[0]) }

static const PointMapDef sPointMaps[] = {
    POINT_MAP_DEF(RULES_LUCKY13, sLuckyZones),
    POINT_MAP_DEF(RULES_BUMPER, sBumperZones),
    POINT_MAP_DEF(RULES_PYRAMID, sPyramidZones),
    POINT_MAP_DEF(RULES_PROFESSIONAL, sProZones),
    POINT_MAP_DEF(RULES_BEGINNER, sBeginnerZones),
};

static int point_map_points_at(const PointMapDef* p_def, double x, double z)
{
    int points = 0;
    for (int ii = 0; ii < p_def->mNumZones; ii++) {
        const PointZone* p_zone = &p_def->mpZones[ii];
        bool b_across = p_zone->mHalfWidth == 0 || (x > -p_zone->mHalfWidth && x < p_zone->mHalfWidth);
        if (z >= p_zone->mZFrom && z < p_zone->mZTo && b_across) {
            points = p_zone->mPoints;
        }
    }
    return points;
}

static bool datakit_point_maps(DatakitContext* p_ctx)
{
    const double column_width = (sMaxX - sMinX) / POINT_MAP_WIDTH;
    const double row_depth = (sMaxZ - sMinZ) / POINT_MAP_HEIGHT;
    std::vector<uint8_t> pixels((size_t)POINT_MAP_WIDTH * POINT_MAP_HEIGHT * 3);
    bool b_ok = true;
    for (const PointMapDef& def : sPointMaps) {
        for (int row = 0; row < POINT_MAP_HEIGHT; row++) {
            double z = sMinZ + (row + 0.5) * row_depth;
            for (int column = 0; column < POINT_MAP_WIDTH; column++) {
                double x = sMinX + (column + 0.5) * column_width;
                uint32_t rgb = sim_points_map_color(point_map_points_at(&def, x, z));
                uint8_t* p = &pixels[((size_t)row * POINT_MAP_WIDTH + column) * 3];
                p[0] = (uint8_t)(rgb >> 16);
                p[1] = (uint8_t)(rgb >> 8);
                p[2] = (uint8_t)rgb;
            }
        }
        // The map's resource path without its "data/".
        const char* p_path = sim_puck_points_map_path(def.mRules) + 5;
        b_ok = datakit_write_png(p_ctx, p_path, POINT_MAP_WIDTH, POINT_MAP_HEIGHT, DATAKIT_PNG_RGB,
                                 pixels.data()) && b_ok;
    }
    return b_ok;
}

DATAKIT_GENERATOR(point_maps, datakit_point_maps);
