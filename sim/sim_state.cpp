// The state and shot records: defaults, their data-language forms, and the
// small queries on a state.
#include "sim/sim_state.h"

#include <cstring>

#include "foundation/debug.h"
#include "foundation/parser.h"
#include "sim/sim_motion.h"

// How far a puck read from a file may lie behind the near end (the channel
// has no wall there: a puck that went back off the table, a foul) and above
// the table (a puck in flight).
#define SIM_STATE_NEAR_END_REACH (1.0f)
#define SIM_STATE_FLIGHT_REACH   (1.0f)

// States of this physics version or older cannot be replayed.
enum { SIM_STATE_OLDEST_REFUSED = 2 };

// Clears the whole record first, which also zeroes the scoring results, then fills in version,
// table and pucks. The rules index is stored as given, without a range check.
void sim_state_set_defaults(SIM_STATE* p_state, int rules)
{
    ASSERT_OR_RETURN(p_state != NULL);
    memset(p_state, 0, sizeof(*p_state));
    p_state->Version = SIM_STATE_VERSION;
    sim_table_set_defaults(&p_state->Table);
    // Has to follow sim_table_set_defaults, which writes RULES_DEFAULT into the same field and
    // would undo it.
    p_state->Table.Rules = rules;
    for (int ii = 0; ii < MAX_NUM_PUCKS; ii++) {
        sim_puck_set_defaults(&p_state->Puck[ii]);
        // Set after the puck's own defaults, so the slot number stands whatever Id that call
        // leaves behind.
        p_state->Puck[ii].Id = ii;
    }
    p_state->mNumPucks = 0;
}

// shot_init starts from this as well, so a colour or decal key absent from the file keeps the
// value given here.
void shot_set_defaults(SHOT* p_shot, int rules)
{
    ASSERT_OR_RETURN(p_shot != NULL);
    sim_state_set_defaults(&p_shot->SimState, rules);
    p_shot->LeftColor = RED;
    p_shot->RightColor = BLUE;
    p_shot->LeftDecal = DECAL_0;
    p_shot->RightDecal = DECAL_0;
}

// Loops over the pucks take their bound from here, since the stored count may hold any number: -2
// gives 0, 5 gives 5, 11 gives 8. Puck[] is therefore never indexed past slot 7 by them.
int sim_state_num_pucks(const SIM_STATE* p_state)
{
    const int count = p_state->mNumPucks;
    if (count < 0) return 0;
    if (count > MAX_NUM_PUCKS) return MAX_NUM_PUCKS;
    return count;
}

// Uses the clamped count, so a stored 11 gives slot 7. An empty state gives -1, which a caller
// must test for before using it as an index.
int sim_state_last_puck_index(const SIM_STATE* p_state)
{
    return sim_state_num_pucks(p_state) - 1;
}

// Must run before a state is written: sim_state_create_parser_var looks the type up by name and
// returns NULL if the lookup finds nothing.
void sim_state_register_types(void)
{
    sim_puck_register_type();
    sim_table_register_type();
    parser_type_register_list("SIM_STATE");
}

// Enough on its own for shots, because it registers the state's types too; calling
// sim_state_register_types beside it would repeat that work.
void shot_register_types(void)
{
    sim_state_register_types();
    parser_type_register_list("SHOT");
}

// ---------------------------------------------------------------------------
// Writers

ParserVar* sim_state_create_parser_var(const SIM_STATE* p_state, const char* p_name)
{
    ASSERT(p_state != NULL);
    ASSERT(p_name != NULL);
    ParserType* p_type = parser_type_find("SIM_STATE");
    ASSERT(p_type != NULL);
    // Repeats the asserted conditions, so the caller still gets NULL if execution goes on past a
    // failed ASSERT.
    if (p_state == NULL || p_name == NULL || p_type == NULL) {
        return NULL;
    }
    ParserVar* p_var = parser_var_create(p_type, p_name);
    if (p_var == NULL) {
        return NULL;
    }
    // The clamped count serves both as the written NumPucks and as the loop bound, so the two
    // agree, as sim_state_init asserts on reading. A stored 11 is written as 8, followed by eight
    // pucks.
    const int count = sim_state_num_pucks(p_state);
    parser_var_add_member(p_var, parser_var_create_int("Version", p_state->Version));
    parser_var_add_member(p_var, parser_var_create_int("NumPucks", count));
    for (int ii = 0; ii < count; ii++) {
        // Each puck gets the same member name, so the reader recognises them by type and fills the
        // slots in written order.
        parser_var_add_member(p_var, sim_puck_create_parser_var(&p_state->Puck[ii], "Puck"));
    }
    parser_var_add_member(p_var, sim_table_create_parser_var(&p_state->Table, "Table"));
    return p_var;
}

// Takes the sides' colours and decals as pairs, index 0 left and index 1 right, instead of a SHOT.
// They are plain integers that may be out of range, so each is checked before its word is looked
// up.
ParserVar* shot_create_parser_var(const SIM_STATE* p_state, const int32_t colors[2],
                                  const int32_t decals[2], const char* p_name)
{
    ASSERT(colors != NULL);
    ASSERT(decals != NULL);
    ParserType* p_type = parser_type_find("SHOT");
    ASSERT(p_type != NULL);
    if (p_state == NULL || colors == NULL || decals == NULL || p_name == NULL || p_type == NULL) {
        return NULL;
    }
    ParserVar* p_var = parser_var_create(p_type, p_name);
    if (p_var == NULL) {
        return NULL;
    }
    const int32_t fallback_colors[2] = { RED, BLUE };
    const char* const color_keys[2] = { "LeftColor", "RightColor" };
    const char* const decal_keys[2] = { "LeftDecal", "RightDecal" };
    for (int side = 0; side < 2; side++) {
        // An invalid colour is replaced by its own side's default: 9 on the right is written as
        // BLUE, on the left as RED. Without this team_color_name would assert and an empty word
        // would be written.
        const int color = team_color_is_valid(colors[side]) ? colors[side] : fallback_colors[side];
        parser_var_add_member(p_var, parser_var_create_string(color_keys[side], team_color_name(color)));
    }
    for (int side = 0; side < 2; side++) {
        const int decal = team_decal_is_valid(decals[side]) ? decals[side] : DECAL_0;
        parser_var_add_member(p_var, parser_var_create_string(decal_keys[side], team_decal_name(decal)));
    }
    parser_var_add_member(p_var, sim_state_create_parser_var(p_state, "SimState"));
    return p_var;
}

// ---------------------------------------------------------------------------
// Readers

static bool sim_var_is_of_type(const ParserVar* p_var, const char* p_type_name)
{
    // A member without a type counts as no match. The comparison is case-sensitive, unlike the
    // word lookups for colours and decals.
    return p_var->mpType != NULL && strcmp(p_var->mpType->mName, p_type_name) == 0;
}

// A value within the bounds comes back unchanged to the last bit; sim_state_place_pucks relies on
// this when it tests for a moved puck with an exact comparison.
static float sim_state_clamp(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}

// How far beside the table's sides a puck on its surface may lie: the
// bumper table's rails stand out beside the playing surface.
static float sim_state_surface_side_reach(const SIM_TABLE* p_table)
{
    return p_table->Rules == RULES_BUMPER ? SIM_BUMPER_RAIL_GAP : 0.0f;
}

// Pucks read from a file lie within the table (pucks on its surface) or the
// channel (pucks in it, and pucks tipping over an edge or in flight, which
// may be on their way into it), and a puck on a surface (RESTING, SLIDING)
// moves in the surface's plane: a position outside is moved to the nearest
// place inside, a vertical velocity is dropped, each with a report naming
// the puck.
static void sim_state_place_pucks(SIM_STATE* p_state, ParserVar* p_var)
{
    // The limits come from the state's own table, so that table must have been read and checked
    // before this runs.
    const SIM_TABLE* p_table = &p_state->Table;
    const int count = sim_state_num_pucks(p_state);
    for (int ii = 0; ii < count; ii++) {
        SIM_PUCK* p_puck = &p_state->Puck[ii];
        // An inactive puck has no place in play: its position is neither checked nor reported, and
        // the derived data below is not computed for it.
        if (p_puck->State == INACTIVE) continue;
        Vec4* p_pos = &p_puck->Pose.mPos;
        // Kept so that the report can name both the position as read and the corrected one.
        const Vec4 read = *p_pos;
        // The channel flag counts whatever the state, so a RESTING puck in the channel gets the
        // wide limits. A SLIDING puck outside the channel gets the table's limits.
        const bool b_off_surface = p_puck->mbInChannel || p_puck->State == FALLING || p_puck->State == FREE_FALL;
        if (b_off_surface) {
            p_pos->mX = sim_state_clamp(p_pos->mX, p_table->MinX - SIM_CHANNEL_SIDE_GAP,
                                        p_table->MaxX + SIM_CHANNEL_SIDE_GAP);
            // With the default table the near limit is -3.3528 - 1.0 = -4.3528, so a puck at z -5
            // is moved to -4.3528.
            p_pos->mZ = sim_state_clamp(p_pos->mZ, p_table->MinZ - SIM_STATE_NEAR_END_REACH,
                                        p_table->MaxZ + SIM_CHANNEL_BACK_GAP);
            p_pos->mY = sim_state_clamp(p_pos->mY, SIM_CHANNEL_FLOOR, p_table->Height + SIM_STATE_FLIGHT_REACH);
        } else {
            const float reach = sim_state_surface_side_reach(p_table);
            // On the default table without bumper rules the reach is 0, so x 0.3 becomes 0.254.
            // With RULES_BUMPER the limit moves outward by SIM_BUMPER_RAIL_GAP on both sides.
            p_pos->mX = sim_state_clamp(p_pos->mX, p_table->MinX - reach, p_table->MaxX + reach);
            p_pos->mZ = sim_state_clamp(p_pos->mZ, p_table->MinZ, p_table->MaxZ);
            // A puck on the surface may lie from the surface height up to one puck height above
            // it.
            p_pos->mY = sim_state_clamp(p_pos->mY, p_table->Height, p_table->Height + p_puck->Height);
        }
        if (p_pos->mX != read.mX || p_pos->mY != read.mY || p_pos->mZ != read.mZ) {
            parser_var_error(p_var, "SIM_PUCK %d: position %f %f %f placed within the %s at %f %f %f", (int)ii,
                             (double)read.mX, (double)read.mY, (double)read.mZ,
                             b_off_surface ? "channel" : "table", (double)p_pos->mX, (double)p_pos->mY,
                             (double)p_pos->mZ);
        }
        // FALLING and FREE_FALL pucks keep their vertical velocity, since they really do move up
        // or down. A RESTING or SLIDING puck loses it even in the channel.
        if ((p_puck->State == RESTING || p_puck->State == SLIDING) && p_puck->Vel.mY != 0.0f) {
            parser_var_error(p_var, "SIM_PUCK %d: vertical velocity %f of a puck on a surface dropped", (int)ii,
                             (double)p_puck->Vel.mY);
            p_puck->Vel.mY = 0.0f;
        }
        // Both calls come after the corrections, so that they work from the final position and
        // velocity; they run for uncorrected pucks too.
        sim_puck_compute_centres(p_puck);
        sim_puck_copy_to_next(p_puck);
    }
}

// Reads in a fixed order: version, count, pucks, table, and last the placing of the pucks, which
// needs both pucks and table. Only bad arguments or a refused version give false; other bad values
// are reported and corrected, and reading goes on.
bool sim_state_init(int rules, SIM_STATE* p_sim_state, ParserVar* p_var)
{
    ASSERT_OR_RETURN(p_sim_state != NULL, false);
    ASSERT_OR_RETURN(p_var != NULL, false);
    sim_state_set_defaults(p_sim_state, rules);

    bool b_found = parser_var_get_int(&p_sim_state->Version, p_var, "Version") != 0;
    ASSERT(b_found);
    // Version 2 is refused and 3 accepted, although the log line names only the current version.
    // An accepted state keeps the version it was read with, so Version may differ from
    // SIM_STATE_VERSION afterwards.
    if (p_sim_state->Version <= SIM_STATE_OLDEST_REFUSED) {
        debug_logf("physics version mismatch: %d != %d (current)\n",
                   (int)p_sim_state->Version, (int)SIM_STATE_VERSION);
        // The old version number has already been written into the state, so the defaults are set
        // again to leave nothing of the refused record behind.
        sim_state_set_defaults(p_sim_state, rules);
        return false;
    }
    b_found = parser_var_get_int(&p_sim_state->mNumPucks, p_var, "NumPucks") != 0;
    ASSERT(b_found);

    int pucks_read = 0;
    for (ParserVar* p_member = parser_var_get_members(p_var); p_member != NULL;
         p_member = p_member->mpNext) {
        // Version, NumPucks and the table are members of the same list and are passed over here;
        // they are read by their own lookups.
        if (!sim_var_is_of_type(p_member, "SIM_PUCK")) {
            continue;
        }
        // Tested before the slot is taken, so a ninth puck is reported and dropped and the eight
        // already read are kept.
        if (pucks_read >= MAX_NUM_PUCKS) {
            parser_var_error(p_var, "sim_state_init: too many pucks!\n");
            break;
        }
        SIM_PUCK* p_puck = &p_sim_state->Puck[pucks_read];
        sim_puck_init(rules, p_puck, p_member);
        // The number names the puck's slot; records index pucks by it.
        if (p_puck->Id < 0 || p_puck->Id >= MAX_NUM_PUCKS) {
            parser_var_error(p_member, "SIM_PUCK: Id %d out of range", (int)p_puck->Id);
            // Falls back to the slot number: an Id of 9 on the third puck becomes 2.
            p_puck->Id = pucks_read;
        }
        pucks_read++;
    }
    // Compares with the count as stored, before it is clamped below. Slots past the last puck read
    // still hold the defaults set at the start.
    ASSERT(pucks_read == p_sim_state->mNumPucks);
    // Every slot loop and the next puck's slot rely on 0 <= NumPucks <= 8.
    if (p_sim_state->mNumPucks < 0 || p_sim_state->mNumPucks > MAX_NUM_PUCKS) {
        parser_var_error(p_var, "sim_state_init: NumPucks %d out of range", (int)p_sim_state->mNumPucks);
        // A stored 12 becomes 8 and -3 becomes 0.
        p_sim_state->mNumPucks = sim_state_num_pucks(p_sim_state);
    }

    ParserVar* p_table = parser_var_find_member_of_type(p_var, "SIM_TABLE");
    if (p_table != NULL) {
        // sim_table_init clears the table before reading, so Rules now comes from the record and
        // no longer from the rules argument.
        sim_table_init(&p_sim_state->Table, p_table);
    } else {
        sim_table_set_defaults(&p_sim_state->Table);
    }
    sim_state_place_pucks(p_sim_state, p_var);
    return true;
}

// Reads the state first and gives up without it. Once the arguments are accepted, a false result
// leaves the whole shot at its defaults, because the colours and decals are read only after the
// state succeeds.
bool shot_init(int rules, SHOT* p_shot, ParserVar* p_var)
{
    ASSERT_OR_RETURN(p_shot != NULL, false);
    ASSERT_OR_RETURN(p_var != NULL, false);
    shot_set_defaults(p_shot, rules);
    ParserVar* p_state = parser_var_find_member_of_type(p_var, "SIM_STATE");
    if (p_state == NULL || !sim_state_init(rules, &p_shot->SimState, p_state)) {
        return false;
    }
    char text[64];
    // An absent key keeps the side's default, but an unknown word goes through the lookup's own
    // fallback: RED for a colour, even on the right, and DECAL_0 for a decal.
    if (parser_var_get_string(text, p_var, "LeftColor")) p_shot->LeftColor = team_color_from_name(text);
    if (parser_var_get_string(text, p_var, "RightColor")) p_shot->RightColor = team_color_from_name(text);
    if (parser_var_get_string(text, p_var, "LeftDecal")) p_shot->LeftDecal = team_decal_from_name(text);
    if (parser_var_get_string(text, p_var, "RightDecal")) p_shot->RightDecal = team_decal_from_name(text);
    return true;
}

// ---------------------------------------------------------------------------
// Queries

void sim_state_mark_moved_pucks(SIM_STATE* p_state)
{
    const int count = sim_state_num_pucks(p_state);
    for (int ii = 0; ii < count; ii++) {
        // The flag is overwritten, not accumulated: a puck that was moving at an earlier call and
        // has come to rest gets 0. Slots beyond the count are left alone.
        p_state->Puck[ii].bMoved = sim_puck_state_is_moving(p_state->Puck[ii].State) ? 1 : 0;
    }
}

// Counts pucks in the channel too, so one still sliding there keeps the result false. A state with
// no pucks in use is stopped.
bool sim_state_is_stopped(const SIM_STATE* p_state)
{
    const int count = sim_state_num_pucks(p_state);
    for (int ii = 0; ii < count; ii++) {
        const int state = p_state->Puck[ii].State;
        if (state != INACTIVE && state != RESTING) {
            return false;
        }
    }
    return true;
}

// Differs from sim_state_is_stopped only for pucks in the channel: with one puck still sliding
// there and the others resting, this gives true and the other false.
bool sim_state_is_at_rest(const SIM_STATE* p_state)
{
    const int count = sim_state_num_pucks(p_state);
    for (int ii = 0; ii < count; ii++) {
        const SIM_PUCK* p_puck = &p_state->Puck[ii];
        if (!p_puck->mbInChannel && p_puck->State != INACTIVE && p_puck->State != RESTING) {
            return false;
        }
    }
    return true;
}

int sim_state_count_pucks_on_table(const SIM_STATE* p_state)
{
    const int count = sim_state_num_pucks(p_state);
    int on_table = 0;
    for (int ii = 0; ii < count; ii++) {
        // A sliding puck is not counted, so the result may still change until sim_state_is_at_rest
        // holds.
        if (p_state->Puck[ii].State == RESTING && !p_state->Puck[ii].mbInChannel) {
            on_table++;
        }
    }
    return on_table;
}
