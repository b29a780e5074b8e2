// Camera descriptions of the puck camera: reading PUCK_CAMERA and
// PUCK_CAMERA_TUNING from the data language, the eye of a description for a
// followed point, and the blend between two descriptions.
#include "game/pucks/puck_camera.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "foundation/debug.h"
#include "foundation/parser.h"

// Turns data-language records into camera descriptions, solves each description for a followed
// point, and mixes two of them. Parsing fills just the members the record gives and leaves the
// rest zero; puck_cam_pos_compute_all_paramters then derives the others from the followed point. A
// blend mixes given and derived members alike, so where two modes differ, both sources need that
// step first, or zeros are mixed in. The key tables drive the parser, and no state is kept between
// calls.
#define PUCK_CAMERA_PI (3.14159265358979f)
#define PUCK_CAMERA_TWO_PI (6.28318530717959f)

// Indexed by mode value, so the order must match the PUCK_CAMERA_MODE enum. A mode added there
// without a name here would leave a null entry, which strcasecmp would then read while parsing.
static const char* const skModeNames[PUCK_CAMERA_MODE_MAX] = {
    "ERROR", "FIXED", "WATCH", "FOLLOW", "FOLLOW_RPY",
};

const char* puck_camera_mode_name(int mode)
{
    if (mode < 0 || mode >= PUCK_CAMERA_MODE_MAX) {
        return "";
    }
    return skModeNames[mode];
}

void puck_camera_register_types(void)
{
    parser_type_register_list("PUCK_CAMERA");
    parser_type_register_list("PUCK_CAMERA_TUNING");
}

// Call this before puck_camera_tuning_parse on a fresh record: the parser leaves a member alone
// when its key is absent, so an unset member would stay unset.
void puck_camera_tuning_set_defaults(PUCK_CAMERA_TUNING* p_cam_tuning)
{
    ASSERT_OR_RETURN(p_cam_tuning != NULL);
    p_cam_tuning->MaxTargetSpeed = PUCK_CAMERA_TUNING_DEFAULT_SPEED;
    p_cam_tuning->MaxTargetAccel = PUCK_CAMERA_TUNING_DEFAULT_ACCEL;
    p_cam_tuning->SpringStrength = PUCK_CAMERA_TUNING_DEFAULT_SPRING;
}

// The angle members: file degrees to held radians; only FOLLOW_RPY has them.
struct PuckCameraAngleKey {
    const char* mpName;
    // A pointer to member, so one loop in puck_camera_parse can fill a different field for each
    // row.
    float PUCK_CAMERA::*mpField;
    float mScale;         // applied to the file value (degrees to radians, the pitch negated)
    const char* mpMisplaced;
    const char* mpMissing;
};
// The scale turns an EyePitch of 30 in the data into -0.5236 and an EyeYaw of 90 into 1.5708.
// EyeDist is a length and passes unchanged.
static const PuckCameraAngleKey skAngleKeys[] = {
    {"EyePitch", &PUCK_CAMERA::EyePitch, -PUCK_CAMERA_PI / 180.0f,
     "PUCK_CAMERA: EyePitch should only be specified with Mode = FOLLOW_RPY",
     "PUCK_CAMERA: EyePitch should be specified with Mode = FOLLOW_RPY"},
    {"EyeYaw", &PUCK_CAMERA::EyeYaw, PUCK_CAMERA_PI / 180.0f,
     "PUCK_CAMERA: EyeYaw should only be specified with Mode = FOLLOW_RPY",
     "PUCK_CAMERA: EyeYaw should be specified with Mode = FOLLOW_RPY"},
    {"EyeDist", &PUCK_CAMERA::EyeDist, 1.0f,
     "PUCK_CAMERA: EyeDist should only be specified with Mode = FOLLOW_RPY",
     "PUCK_CAMERA: EyeDist should be specified with Mode = FOLLOW_RPY"},
};

// The vector members: the modes that take each (bit per mode) and those that
// need it.
#define PUCK_MODE_BIT(mode) (1u << (mode))
// One row per vector member. The parser tests the bit of the current mode against both masks:
// given but not allowed, or required but not given, each yields a warning.
struct PuckCameraVectorKey {
    const char* mpName;
    Vec4 PUCK_CAMERA::*mpField;
    uint32_t mAllowed;
    uint32_t mRequired;
    const char* mpMisplaced;
    const char* mpMissing;
};
// With FIXED as bit 2, WATCH as 4 and FOLLOW as 8, EyePos has mask 6 and LookAt mask 10.
// TargetOffset requires no mode, so its null missing text is never reached.
static const PuckCameraVectorKey skVectorKeys[] = {
    {"EyePos", &PUCK_CAMERA::EyePos,
     PUCK_MODE_BIT(PUCK_CAMERA_FIXED) | PUCK_MODE_BIT(PUCK_CAMERA_WATCH),
     PUCK_MODE_BIT(PUCK_CAMERA_FIXED) | PUCK_MODE_BIT(PUCK_CAMERA_WATCH),
     "PUCK_CAMERA: EyePos should only be specified with Mode = FIXED or Mode = WATCH",
     "PUCK_CAMERA: EyePos should be specified with Mode = FIXED or Mode = WATCH"},
    {"LookAt", &PUCK_CAMERA::LookAt,
     PUCK_MODE_BIT(PUCK_CAMERA_FIXED) | PUCK_MODE_BIT(PUCK_CAMERA_FOLLOW),
     PUCK_MODE_BIT(PUCK_CAMERA_FIXED) | PUCK_MODE_BIT(PUCK_CAMERA_FOLLOW),
     "PUCK_CAMERA: LookAt should only be specified with Mode = FIXED or Mode = FOLLOW",
     "PUCK_CAMERA: LookAt should be specified with Mode = FIXED or Mode = FOLLOW"},
    {"TargetOffset", &PUCK_CAMERA::TargetOffset,
     ~PUCK_MODE_BIT(PUCK_CAMERA_FIXED), 0u,
     "PUCK_CAMERA: TargetOffst incompatible with Mode = FIXED", NULL},
};

// Mode as a word (any case) or a number; false when there is neither.
static bool puck_camera_parse_mode(PUCK_CAMERA* p_pcp, ParserVar* p_init_var)
{
    char text[PARSER_NAME_SIZE];
    text[0] = '\0';
    // The word is tried before the number, so the numeric branch is reached only when Mode cannot
    // be read as a string.
    if (parser_var_get_string(text, p_init_var, "Mode")) {
        for (int mode = 0; mode < PUCK_CAMERA_MODE_MAX; mode++) {
            if (strcasecmp(text, skModeNames[mode]) == 0) {
                p_pcp->mMode = mode;
                return true;
            }
        }
        p_pcp->mMode = PUCK_CAMERA_ERROR;
        parser_var_warning(p_init_var, "PUCK_CAMERA: Unable to parse Mode '%s'", text);
        // An unknown word still counts as found. The caller would otherwise add a second warning,
        // saying that Mode is absent.
        return true;
    }
    int32_t mode = 0;
    if (parser_var_get_int(&mode, p_init_var, "Mode")) {
        if (mode < 0 || mode >= PUCK_CAMERA_MODE_MAX) {
            parser_var_warning(p_init_var, "PUCK_CAMERA: Unable to parse Mode '%d'", (int)mode);
            // Forcing a bad number to ERROR keeps the mode within 0..4, which the bit shift in
            // puck_camera_parse relies on.
            mode = PUCK_CAMERA_ERROR;
        }
        p_pcp->mMode = mode;
        return true;
    }
    return false;
}

void puck_camera_parse(PUCK_CAMERA* p_pcp, ParserVar* p_init_var)
{
    ASSERT_OR_RETURN(p_pcp != NULL);
    ASSERT_OR_RETURN(p_init_var != NULL);
    // Clearing first makes ERROR the mode when none is given, and leaves members the record omits
    // at zero.
    memset(p_pcp, 0, sizeof(*p_pcp));
    p_pcp->EyePos.mW = 1.0f;
    p_pcp->LookAt.mW = 1.0f;
    p_pcp->TargetOffset.mW = 1.0f;

    const bool b_found = puck_camera_parse_mode(p_pcp, p_init_var);
    if (!b_found) {
        parser_var_warning(p_init_var, "PUCK_CAMERA: requires a Mode data member");
        ASSERT(b_found);
    }
    const int mode = p_pcp->mMode;
    const bool b_rpy = mode == PUCK_CAMERA_FOLLOW_RPY;
    for (const PuckCameraAngleKey& key : skAngleKeys) {
        float value = 0.0f;
        const bool b_given = parser_var_get_float(&value, p_init_var, key.mpName) != 0;
        if (b_given) {
            // A misplaced angle is stored as well as reported. In the other known modes the
            // compute step later overwrites it with one derived from LookAt.
            p_pcp->*key.mpField = value * key.mScale;
            if (!b_rpy) {
                parser_var_warning(p_init_var, "%s", key.mpMisplaced);
            }
        } else if (b_rpy) {
            parser_var_warning(p_init_var, "%s", key.mpMissing);
        }
    }
    const uint32_t mode_bit = PUCK_MODE_BIT(mode);
    for (const PuckCameraVectorKey& key : skVectorKeys) {
        Vec4* p_field = &(p_pcp->*key.mpField);
        const bool b_given = parser_var_get_vector(p_field, p_init_var, key.mpName) != 0;
        if (b_given && (key.mAllowed & mode_bit) == 0) {
            parser_var_warning(p_init_var, "%s", key.mpMisplaced);
        } else if (!b_given && (key.mRequired & mode_bit) != 0) {
            parser_var_warning(p_init_var, "%s", key.mpMissing);
        }
    }
}

void puck_camera_tuning_parse(PUCK_CAMERA_TUNING* p_cam_tuning, ParserVar* p_init_var)
{
    ASSERT_OR_RETURN(p_cam_tuning != NULL);
    ASSERT_OR_RETURN(p_init_var != NULL);
    parser_var_get_float(&p_cam_tuning->MaxTargetSpeed, p_init_var, "MaxTargetSpeed");
    parser_var_get_float(&p_cam_tuning->MaxTargetAccel, p_init_var, "MaxTargetAccel");
    parser_var_get_float(&p_cam_tuning->SpringStrength, p_init_var, "SpringStrength");
}

// t is not clamped, so values outside 0..1 extrapolate.
static float puck_camera_lerpf(float a, float b, float t) { return a + (b - a) * t; }

void puck_camera_lerp(PUCK_CAMERA* p_dst, const PUCK_CAMERA* p_from, const PUCK_CAMERA* p_to, float t)
{
    ASSERT_OR_RETURN(p_dst != NULL);
    ASSERT_OR_RETURN(p_from != NULL);
    ASSERT_OR_RETURN(p_to != NULL);
    // The sources may be the destination.
    const PUCK_CAMERA from = *p_from;
    const PUCK_CAMERA to = *p_to;
    p_dst->mMode = to.mMode;
    lerp3(&p_dst->EyePos, &from.EyePos, &to.EyePos, t);
    lerp3(&p_dst->LookAt, &from.LookAt, &to.LookAt, t);
    lerp3(&p_dst->TargetOffset, &from.TargetOffset, &to.TargetOffset, t);
    p_dst->EyePitch = puck_camera_lerpf(from.EyePitch, to.EyePitch, t);
    p_dst->EyeDist = puck_camera_lerpf(from.EyeDist, to.EyeDist, t);
    // Yaw the short way round.
    float yaw_from = from.EyeYaw;
    // From yaw 3.0 to -3.0 the plain difference is 6.0, but 3.0 less a turn is -3.283, only 0.283
    // away, so the blend runs from -3.283 to -3.0. One turn of correction finds the short way
    // while the yaws are at most one and a half turns apart. The result is not wrapped back into a
    // fixed range.
    if (fabsf(yaw_from + PUCK_CAMERA_TWO_PI - to.EyeYaw) < fabsf(yaw_from - to.EyeYaw)) {
        yaw_from += PUCK_CAMERA_TWO_PI;
    } else if (fabsf(yaw_from - PUCK_CAMERA_TWO_PI - to.EyeYaw) < fabsf(yaw_from - to.EyeYaw)) {
        yaw_from -= PUCK_CAMERA_TWO_PI;
    }
    p_dst->EyeYaw = puck_camera_lerpf(yaw_from, to.EyeYaw, t);
}

// Each mode solves the same relation, EyePos + LookAt = point + TargetOffset, for the member it is
// not given. The modes other than FOLLOW_RPY then derive the angles too, so that the result can be
// blended with a FOLLOW_RPY description.
bool puck_cam_pos_compute_all_paramters(PUCK_CAMERA* p_pcp, const Vec4* p_point)
{
    ASSERT_OR_RETURN(p_pcp != NULL, false);
    ASSERT_OR_RETURN(p_point != NULL, false);
    Vec4 target;
    switch (p_pcp->mMode) {
    case PUCK_CAMERA_FIXED:
        add3(&target, &p_pcp->EyePos, &p_pcp->LookAt);
        // The view does not move with the point; the offset absorbs the difference. A target at z
        // 1.0 with the point at z 0.4 gives an offset of 0.6.
        sub3(&p_pcp->TargetOffset, &target, p_point);
        break;
    case PUCK_CAMERA_WATCH:
        add3(&target, p_point, &p_pcp->TargetOffset);
        sub3(&p_pcp->LookAt, &target, &p_pcp->EyePos);
        break;
    case PUCK_CAMERA_FOLLOW:
        add3(&target, p_point, &p_pcp->TargetOffset);
        sub3(&p_pcp->EyePos, &target, &p_pcp->LookAt);
        break;
    case PUCK_CAMERA_FOLLOW_RPY: {
        const float pitch = p_pcp->EyePitch;
        const float yaw = p_pcp->EyeYaw;
        Vec4 dir;
        // dir points from the target to the eye. A held pitch of -0.5236 with yaw 0 gives (0, 0.5,
        // 0.866), so at distance 2 LookAt is (0, -1, -1.732) and the eye sits 1 above the target.
        set_xyz3(&dir, sinf(yaw) * cosf(pitch), -sinf(pitch), cosf(yaw) * cosf(pitch));
        scale3(&p_pcp->LookAt, &dir, -p_pcp->EyeDist);
        add3(&target, p_point, &p_pcp->TargetOffset);
        sub3(&p_pcp->EyePos, &target, &p_pcp->LookAt);
        // Returns early because pitch, yaw and distance are this mode's inputs; deriving them
        // again would only add rounding.
        return true;
    }
    default:
        debug_logf("puck_cam_pos_compute_all_paramters: illegal Mode: %d\n", (int)p_pcp->mMode);
        return false;
    }
    // Pitch, yaw and distance from the look vector.
    Vec4 u;
    scale3(&u, &p_pcp->LookAt, -1.0f);
    const float length = norm3(&u, &u);
    p_pcp->EyeDist = length;
    float uy = u.mY;
    // Rounding can push a unit component slightly past 1, where asinf returns NaN.
    if (uy > 1.0f) uy = 1.0f;
    if (uy < -1.0f) uy = -1.0f;
    // Inverse of the FOLLOW_RPY direction, with the same negated pitch: a height of 0.5 on the
    // unit vector gives back -0.5236.
    p_pcp->EyePitch = -asinf(uy);
    p_pcp->EyeYaw = atan2f(u.mX, u.mZ);
    return true;
}
