// The scoring zones of the five rule sets.
#include "tools/datakit/point_zones.h"

#include <cstddef>

static const double sFoulLine = POINT_ZONE_FOUL_LINE;
static const double sBumperNear = POINT_ZONE_BUMPER_NEAR;
static const double sBumperFar = POINT_ZONE_BUMPER_FAR;
static const double sBeyond = POINT_ZONE_BEYOND;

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

struct PointZoneSet {
    const PointZone* mpZones;
    int mNumZones;
};

#define POINT_ZONE_SET(zones) { zones, (int)(sizeof zones / sizeof zones[0]) }

// By rules index.
static const PointZoneSet sZoneSets[RULES_MAX] = {
    POINT_ZONE_SET(sLuckyZones),
    POINT_ZONE_SET(sBumperZones),
    POINT_ZONE_SET(sPyramidZones),
    POINT_ZONE_SET(sProZones),
    POINT_ZONE_SET(sBeginnerZones),
};

const PointZone* point_zones_get(int rules, int* p_count)
{
    if (!sim_rules_is_valid(rules)) {
        if (p_count != NULL) *p_count = 0;
        return NULL;
    }
    if (p_count != NULL) *p_count = sZoneSets[rules].mNumZones;
    return sZoneSets[rules].mpZones;
}

int point_zones_points_at(int rules, double x, double z)
{
    int count = 0;
    const PointZone* p_zones = point_zones_get(rules, &count);
    int points = 0;
    for (int ii = 0; ii < count; ii++) {
        const PointZone* p_zone = &p_zones[ii];
        bool b_across = p_zone->mHalfWidth == 0 || (x > -p_zone->mHalfWidth && x < p_zone->mHalfWidth);
        if (z >= p_zone->mZFrom && z < p_zone->mZTo && b_across) {
            points = p_zone->mPoints;
        }
    }
    return points;
}
