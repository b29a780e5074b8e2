// The state record: one moment of play (the pucks in use and the table), and
// the saved shot (a state with the two sides' colours and decals). Plain
// values, copied whole; nothing in them points outside the record.
#pragma once

#include <cstdint>

#include "sim/sim_puck.h"
#include "sim/sim_table.h"
#include "sim/team.h"

struct ParserVar;

enum {
    MAX_NUM_PUCKS     = 8,  // puck slots in a state, pucks in a round
    SIM_STATE_VERSION = 6,  // physics version written into every new state
};

struct SIM_STATE {
    int32_t   Version;
    int32_t   mNumPucks;             // pucks in use, slots 0 .. mNumPucks - 1
    SIM_PUCK  Puck[MAX_NUM_PUCKS];
    SIM_TABLE Table;
    // Results of the scoring, never written to files.
    int32_t   mRulePoints;           // signed, left team positive
    int32_t   mScore;                // signed
    int32_t   mStyle[TEAM_MAX];      // style points per team
    int32_t   mTeamPoints[TEAM_MAX]; // points per team before the comparison
};

struct SHOT {
    SIM_STATE  SimState;
    TEAM_COLOR LeftColor;
    TEAM_COLOR RightColor;
    TEAM_DECAL LeftDecal;
    TEAM_DECAL RightDecal;
};

// Every field zero; Version 6; the default table with Rules = rules; all
// eight pucks at their defaults with Id = slot; NumPucks 0.
void sim_state_set_defaults(SIM_STATE* p_state, int rules);
// The default state, LeftColor RED, RightColor BLUE, both decals DECAL_0.
void shot_set_defaults(SHOT* p_shot, int rules);

// The number of slots a loop over the pucks in use may visit: mNumPucks
// clamped to 0 .. MAX_NUM_PUCKS (a state read from a file keeps its stored
// count even when it is out of range).
int sim_state_num_pucks(const SIM_STATE* p_state);
// The slot of the last puck in use, or -1 when no puck is in use.
int sim_state_last_puck_index(const SIM_STATE* p_state);

// Registers "SIM_PUCK", "SIM_TABLE" and "SIM_STATE"; shot_register_types
// adds "SHOT" (and the other three).
void sim_state_register_types(void);
void shot_register_types(void);

// A "SIM_STATE" variable named p_name: Version, NumPucks, one SIM_PUCK
// "Puck" per slot in use, then a SIM_TABLE "Table".
ParserVar* sim_state_create_parser_var(const SIM_STATE* p_state, const char* p_name);
// A "SHOT" variable: LeftColor, RightColor, LeftDecal, RightDecal (STRING
// words) and the state as a SIM_STATE "SimState".
ParserVar* shot_create_parser_var(const SIM_STATE* p_state, const int32_t colors[2],
                                  const int32_t decals[2], const char* p_name);

// Reads a SIM_STATE variable; false (state at its defaults) for a physics
// version of 2 or less.
bool sim_state_init(int rules, SIM_STATE* p_state, ParserVar* p_var);
// Reads a SHOT variable; false when it holds no readable SIM_STATE.
bool shot_init(int rules, SHOT* p_shot, ParserVar* p_var);

// Every puck in use gets bMoved = (its state is above RESTING).
void sim_state_mark_moved_pucks(SIM_STATE* p_state);
// Every puck in use is INACTIVE or RESTING.
bool sim_state_is_stopped(const SIM_STATE* p_state);
// Every puck in use that is not in the channel is INACTIVE or RESTING.
bool sim_state_is_at_rest(const SIM_STATE* p_state);
// Pucks in use that are RESTING and not in the channel.
int  sim_state_count_pucks_on_table(const SIM_STATE* p_state);
