// The scoring zones of the five rule sets, shared by the point maps (which
// the scoring reads) and the painted table markings (which the player sees),
// so both always show the same zones.
//
// Zones lie across the far end:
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
#pragma once

#include "sim/sim_table.h"

#define POINT_ZONE_FOUL_LINE   ((double)SIM_TABLE_DEFAULT_MAX_Z - 1.8288)  // 6 feet before the far end
#define POINT_ZONE_BUMPER_NEAR ((double)SIM_TABLE_DEFAULT_MIN_Z + 2.0251)  // the bumper lines
#define POINT_ZONE_BUMPER_FAR  ((double)SIM_TABLE_DEFAULT_MAX_Z - 0.735)
#define POINT_ZONE_BEYOND      ((double)SIM_TABLE_DEFAULT_MAX_Z + 1.0)     // zones run to the far edge

struct PointZone {
    double mZFrom;      // z of the zone's near edge
    double mZTo;        // z of its far edge (exclusive)
    double mHalfWidth;  // |x| below this; 0 for the whole width
    int mPoints;
};

// The zones of a rule set (RULES_*), later zones over earlier ones; null
// and 0 outside 0-4.
const PointZone* point_zones_get(int rules, int* p_count);

// The points of the last zone of the rule set that holds (x, z), or 0 (no
// points, a foul) outside every zone.
int point_zones_points_at(int rules, double x, double z);
