// The puck record: defaults, centres, state words, and its data-language
// form (writer and reader, with the older files' keys).
#include "sim/sim_puck.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "foundation/debug.h"
#include "foundation/lib_string.h"
#include "sim/sim_vec.h"
#include "foundation/parser.h"
#include "sim/sim_motion.h"

// Speeds above this, read from a file, are refused (m/s).
#define SIM_PUCK_MAX_FILE_SPEED (20.0f)
// Below the table surface by more than this, a puck is in the channel.
#define SIM_PUCK_CHANNEL_DEPTH  (-0.001f)
// Behind this z a channel puck is a foul (the default near end).
#define SIM_PUCK_FOUL_Z         (-3.3528f)

// Indexed by the state value, so the order must match the enumeration. The same words are written
// to files and matched on reading, so renaming one changes the file format.
static const char* const sSimPuckStateNames[SIM_PUCK_STATE_MAX] = {
    "INACTIVE", "RESTING", "SLIDING", "FALLING", "FREE_FALL", "HELD",
};

void sim_puck_set_defaults(SIM_PUCK* p_puck)
{
    ASSERT_OR_RETURN(p_puck != NULL);
    // Clearing comes first because the poses and sizes set below would be lost otherwise. Zero
    // also means INACTIVE for both the committed and the next state.
    memset(p_puck, 0, sizeof(*p_puck));
    mat4_identity(&p_puck->Pose);
    mat4_identity(&p_puck->mNextPose);
    p_puck->Radius = SIM_PUCK_DEFAULT_RADIUS;
    p_puck->Height = SIM_PUCK_DEFAULT_HEIGHT;
    p_puck->FrictionFract = SIM_PUCK_DEFAULT_FRICTION_FRACT;
    // Needs both poses and the height in place; at the defaults each centre lies at y = 0.0127,
    // half the thickness.
    sim_puck_compute_centres(p_puck);
}

const char* sim_puck_state_name(int state)
{
    if (state < 0 || state >= SIM_PUCK_STATE_MAX) {
        return "";
    }
    return sSimPuckStateNames[state];
}

// The search result is an index into the table, which equals the state value; a negative one means
// no match.
SIM_PUCK_STATE sim_puck_state_from_name(const char* p_name)
{
    const int state = string_find_word(sSimPuckStateNames, SIM_PUCK_STATE_MAX, p_name);
    return state < 0 ? INACTIVE : state;
}

// Must run before sim_puck_create_parser_var, which looks the type up by this same name.
void sim_puck_register_type(void)
{
    parser_type_register_list("SIM_PUCK");
}

// ---------------------------------------------------------------------------
// Writer

ParserVar* sim_puck_create_parser_var(const SIM_PUCK* p_puck, const char* p_name)
{
    ASSERT(p_puck != NULL);
    ASSERT(p_name != NULL);
    ParserType* p_type = parser_type_find("SIM_PUCK");
    ASSERT(p_type != NULL);
    // Repeats the assertions as a plain test, so the caller gets NULL even where an assertion does
    // not stop the program.
    if (p_puck == NULL || p_name == NULL || p_type == NULL) {
        return NULL;
    }
    ParserVar* p_var = parser_var_create(p_type, p_name);
    if (p_var == NULL) {
        return NULL;
    }
    // A team outside the enumeration is written as the left one, so the file holds a valid name.
    const int team = team_is_valid(p_puck->Team) ? p_puck->Team : TEAM_LEFT;
    // The key is not always the field's name: mbInChannel is stored as bInChannel, the key
    // sim_puck_init reads. The array order is the order in the file.
    const struct {
        const char* mpKey;
        int32_t mValue;
    } int_keys[] = {
        { "Id", p_puck->Id },
        { "bMoved", p_puck->bMoved },
        { "bFoul", p_puck->bFoul },
        { "bBounced", p_puck->bBounced },
        { "bInChannel", p_puck->mbInChannel },
        { "bGutter", p_puck->bGutter },
        { "bHadCollision", p_puck->bHadCollision },
    };
    for (const auto& key : int_keys) {
        parser_var_add_member(p_var, parser_var_create_int(key.mpKey, key.mValue));
    }
    parser_var_add_member(p_var, parser_var_create_string("Team", team_name(team)));
    parser_var_add_member(p_var, parser_var_create_float("Radius", p_puck->Radius));
    parser_var_add_member(p_var, parser_var_create_float("Height", p_puck->Height));
    parser_var_add_member(p_var, parser_var_create_float("FrictionFract", p_puck->FrictionFract));
    parser_var_add_member(p_var, parser_var_create_string("State", sim_puck_state_name(p_puck->State)));
    // Only the committed pose and velocities are stored. The centres follow from the pose, and the
    // next half is rebuilt from the committed half on reading.
    const struct {
        const char* mpKey;
        const Vec4* mpValue;
    } vector_keys[] = {
        { "Vx", &p_puck->Pose.mVx },
        { "Vy", &p_puck->Pose.mVy },
        { "Vz", &p_puck->Pose.mVz },
        { "Vpos", &p_puck->Pose.mPos },
        { "Vel", &p_puck->Vel },
        { "AngularVel", &p_puck->AngularVel },
    };
    for (const auto& key : vector_keys) {
        parser_var_add_member(p_var, parser_var_create_vector(key.mpKey, key.mpValue));
    }
    parser_var_add_member(p_var, parser_var_create_float("RPM", p_puck->RPM));
    parser_var_add_member(p_var, parser_var_create_float("TotalShotShapeX", p_puck->TotalShotShapeX));
    parser_var_add_member(p_var, parser_var_create_float("TotalShotShapeY", p_puck->TotalShotShapeY));
    return p_var;
}

// ---------------------------------------------------------------------------
// Reader

static bool sim_vec_is_finite(const Vec4* p_v)
{
    return std::isfinite(p_v->mX) && std::isfinite(p_v->mY) && std::isfinite(p_v->mZ);
}

// A FLOAT key that must be finite and above zero; anything else keeps the
// default and is reported.
static void sim_puck_get_positive(float* p_field, ParserVar* p_var, const char* p_key)
{
    float value = *p_field;
    // The value is read into a local first, so a refused one never reaches the field. A Radius of
    // -1 is reported and the default of 0.02923 stays; the separate finite test is needed for
    // infinity, which is above zero.
    if (parser_var_get_float(&value, p_var, p_key)) {
        if (std::isfinite(value) && value > 0.0f) {
            *p_field = value;
        } else {
            parser_var_error(p_var, "SIM_PUCK: FLOAT %s %f refused", p_key, (double)value);
        }
    }
}

// A VECTOR key whose components must be finite; true when it was present.
static bool sim_puck_get_vector(Vec4* p_field, ParserVar* p_var, const char* p_key)
{
    // A key that is present but not finite leaves the field alone and still returns true. The
    // caller then does not go on to an older key or report the vector as missing.
    Vec4 value = *p_field;
    if (!parser_var_get_vector(&value, p_var, p_key)) {
        return false;
    }
    if (sim_vec_is_finite(&value)) {
        *p_field = value;
    } else {
        parser_var_error(p_var, "SIM_PUCK: VECTOR %s is not finite", p_key);
    }
    return true;
}

// The first key that can be read wins: Team as a word, then Color as a word, then Color as a
// number. A Color word other than "blue", in whatever case, gives the left team. With none of them
// the default stays.
static void sim_puck_read_team(SIM_PUCK* p_puck, ParserVar* p_var)
{
    char text[64];
    int32_t number = TEAM_LEFT;
    if (parser_var_get_string(text, p_var, "Team")) {
        p_puck->Team = team_from_name(text);
    } else if (parser_var_get_string(text, p_var, "Color")) {
        p_puck->Team = (strcasecmp(text, "blue") == 0) ? TEAM_RIGHT : TEAM_LEFT;
    } else if (parser_var_get_int(&number, p_var, "Color")) {
        if (team_is_valid(number)) {
            p_puck->Team = number;
        } else {
            parser_var_error(p_var, "SIM_PUCK: team %d out of range", (int)number);
            p_puck->Team = TEAM_LEFT;
        }
    }
}

// Accepts the state as a word or, failing that, as a number, so "SLIDING" and 2 mean the same. An
// unknown word becomes INACTIVE without a report, while a number out of range is reported.
static void sim_puck_read_state(SIM_PUCK* p_puck, ParserVar* p_var)
{
    char text[64];
    int32_t number = INACTIVE;
    if (parser_var_get_string(text, p_var, "State")) {
        p_puck->State = sim_puck_state_from_name(text);
    } else if (parser_var_get_int(&number, p_var, "State")) {
        if (number >= 0 && number < SIM_PUCK_STATE_MAX) {
            p_puck->State = number;
        } else {
            parser_var_error(p_var, "SIM_PUCK: state %d out of range", (int)number);
            p_puck->State = INACTIVE;
        }
    }
}

// The axes must be finite and of about unit length; a pose that is not is
// replaced by the identity axes.
static void sim_puck_check_axes(SIM_PUCK* p_puck, ParserVar* p_var)
{
    const Vec4* axes[3] = { &p_puck->Pose.mVx, &p_puck->Pose.mVy, &p_puck->Pose.mVz };
    for (const Vec4* p_axis : axes) {
        const float len_sq = sim_length_sq3(p_axis);
        // The limits on the squared length allow lengths between 0.5 and 2. The test is negated so
        // that NaN fails it too. One bad axis replaces all three, since the others would not fit
        // with a single identity row.
        if (!(len_sq > 0.25f && len_sq < 4.0f)) {
            parser_var_error(p_var, "SIM_PUCK: pose axes refused");
            const Vec4 pos = p_puck->Pose.mPos;
            mat4_identity(&p_puck->Pose);
            p_puck->Pose.mPos = pos;
            return;
        }
    }
}

static uint8_t sim_puck_get_flag(ParserVar* p_var, const char* p_key, uint8_t fallback)
{
    int32_t value = 0;
    if (parser_var_get_int(&value, p_var, p_key)) {
        // Reduces the number to 0 or 1 before it is narrowed to a byte; a plain cast would turn
        // 256 into 0.
        return value != 0 ? 1 : 0;
    }
    return fallback;
}

void sim_puck_init(int rules, SIM_PUCK* p_puck, ParserVar* p_var)
{
    ASSERT_OR_RETURN(p_puck != NULL);
    ASSERT_OR_RETURN(p_var != NULL);
    // Defaults go in first, so a missing or refused key leaves a usable value. The order below
    // matters: the state decides which vectors are required, and the position must be known before
    // a launch velocity is worked out.
    sim_puck_set_defaults(p_puck);
    parser_var_get_int(&p_puck->Id, p_var, "Id");
    sim_puck_read_team(p_puck, p_var);
    sim_puck_get_positive(&p_puck->Radius, p_var, "Radius");
    sim_puck_get_positive(&p_puck->Height, p_var, "Height");
    sim_puck_get_positive(&p_puck->FrictionFract, p_var, "FrictionFract");
    sim_puck_read_state(p_puck, p_var);

    sim_puck_get_vector(&p_puck->Pose.mVx, p_var, "Vx");
    sim_puck_get_vector(&p_puck->Pose.mVy, p_var, "Vy");
    sim_puck_get_vector(&p_puck->Pose.mVz, p_var, "Vz");
    sim_puck_check_axes(p_puck, p_var);
    // Tries the current key and then the two older ones, stopping at the first that is present.
    // Only a puck in play without a position is reported, and it keeps the origin.
    if (!sim_puck_get_vector(&p_puck->Pose.mPos, p_var, "Vpos") &&
        !sim_puck_get_vector(&p_puck->Pose.mPos, p_var, "Pos") &&
        !sim_puck_get_vector(&p_puck->Pose.mPos, p_var, "StartPos") &&
        p_puck->State != INACTIVE) {
        parser_var_error(p_var, "SIM_PUCK: VECTOR Vpos is required");
    }

    Vec4 target;
    if (sim_puck_get_vector(&p_puck->Vel, p_var, "Vel")) {
        // read
    } else if (parser_var_get_vector(&target, p_var, "EndPos") && sim_vec_is_finite(&target)) {
        // An older file gives a target instead of a velocity, so the launch velocity is computed
        // from the position just read.
        sim_puck_compute_launch_velocity(rules, &p_puck->Vel, &p_puck->Pose.mPos, &target, NULL);
    } else if (p_puck->State != INACTIVE && p_puck->State != RESTING) {
        parser_var_error(p_var, "SIM_PUCK: VECTOR Vel is required unless State is RESTING");
    }
    p_puck->Vel.mW = 0.0f;
    // The negated comparison also refuses a NaN speed. The whole velocity is dropped, not scaled
    // down: (15, 0, 15) has a length of about 21.2 and becomes zero.
    if (!(sim_length3(&p_puck->Vel) <= SIM_PUCK_MAX_FILE_SPEED)) {
        parser_var_error(p_var, "SIM_PUCK: speed %f refused", (double)sim_length3(&p_puck->Vel));
        zero3(&p_puck->Vel);
        p_puck->Vel.mW = 0.0f;
    }
    sim_puck_get_vector(&p_puck->AngularVel, p_var, "AngularVel");
    parser_var_get_float(&p_puck->RPM, p_var, "RPM");
    parser_var_get_float(&p_puck->TotalShotShapeX, p_var, "TotalShotShapeX");
    parser_var_get_float(&p_puck->TotalShotShapeY, p_var, "TotalShotShapeY");

    // The centres come before the copy, because the copy takes mCentre over as mNextCentre. The
    // foul test further down needs the new centre as well.
    sim_puck_compute_centres(p_puck);
    sim_puck_copy_to_next(p_puck);

    int32_t in_channel = 0;
    // An explicit key wins over the guess. Without it, a resting or sliding puck counts as in the
    // channel when its base is more than 1 mm below the surface, and a tipping or flying one does
    // at any height. Held and inactive pucks stay at 0.
    if (parser_var_get_int(&in_channel, p_var, "bInChannel")) {
        p_puck->mbInChannel = (in_channel != 0) ? 1 : 0;
    } else if (((p_puck->State == RESTING || p_puck->State == SLIDING) &&
                p_puck->Pose.mPos.mY < SIM_PUCK_CHANNEL_DEPTH) ||
               p_puck->State == FALLING || p_puck->State == FREE_FALL) {
        p_puck->mbInChannel = 1;
    }
    // The fallback uses mbInChannel, so it must follow the block above. A channel puck with its
    // centre at z = -3.4 is a foul unless the file says otherwise; at -3.3 it is not.
    p_puck->bFoul = sim_puck_get_flag(p_var, "bFoul",
                                      (p_puck->mbInChannel && p_puck->mCentre.mZ < SIM_PUCK_FOUL_Z) ? 1 : 0);
    p_puck->bBounced = sim_puck_get_flag(p_var, "bBounced", 0);
    p_puck->bGutter = sim_puck_get_flag(p_var, "bGutter", 0);
    p_puck->bHadCollision = sim_puck_get_flag(p_var, "bHadCollision", 0);
    p_puck->bMoved = sim_puck_get_flag(p_var, "bMoved", 0);
}
