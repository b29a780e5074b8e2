// Generator "tuning": the play modes' tuning files. "tuning/timing.og" holds
// the shot timing (one GAME_TIMING); "tuning/camera_play.og" and
// "tuning/camera_attract.og" the puck camera's sets (PUCK_CAMERA records
// named DuringShotLow, DuringShotMed, DuringShotHigh, AfterShot and
// AfterRound, angles in degrees) and its spring (one PUCK_CAMERA_TUNING).
// The values are those the game uses when a file is missing.
#include <cmath>
#include <string>
#include <vector>

#include "foundation/parser.h"
#include "game/pucks/game_cameras.h"
#include "game/play/game_timing.h"
#include "tools/datakit/datakit.h"

// Turns the game's built-in defaults into parser text and writes it out as data files. Each
// builder fills a defaults struct or takes one, copies its fields into a parser variable and hands
// that root to gen_tuning_append, which writes it as text and frees it. The texts are complete
// before a file is written, so a failed record leaves the tuning files of this run unwritten. A
// null root is the builders' failure signal and becomes a false result in gen_tuning_append.
#define GEN_TUNING_RAD_TO_DEG (57.29578f)

// Degrees as the file gives them: the built-in radians rounded to 1/10000.
static float gen_tuning_degrees(float radians)
{
    // Scaling by 10000 before roundf keeps four decimals: 0.5 radians gives 28.64789 degrees,
    // which becomes 286479 and then 28.6479. This keeps float noise out of the text.
    return roundf(radians * GEN_TUNING_RAD_TO_DEG * 10000.0f) / 10000.0f;
}

// Makes an empty named record of the given type. The null from a type that could not be had is
// passed through the builders unchanged, so they must test for it before adding members.
static ParserVar* gen_tuning_record(const char* p_type, const char* p_name)
{
    ParserType* p_type_rec = parser_type_register_list(p_type);
    return (p_type_rec != nullptr) ? parser_var_create(p_type_rec, p_name) : nullptr;
}

// Appends the root's text and destroys the root.
static bool gen_tuning_append(std::string* p_text, ParserVar* p_root)
{
    // Lets a caller nest a builder call directly in the argument list without testing its result
    // first.
    if (p_root == nullptr) {
        return false;
    }
    // The text is measured first, and the buffer gets one char beyond that size. The extra char is
    // not appended to the output.
    const int32_t size = parser_var_write_size(p_root);
    std::vector<char> chars((size_t)(size > 0 ? size : 0) + 1);
    const int32_t written = (size >= 0) ? parser_var_write(chars.data(), p_root) : -1;
    // Destroyed before the length check, so that the failing return below does not leak the root
    // either.
    parser_var_destroy(p_root);
    // A write that yields another length than the one measured counts as a failure, and p_text
    // stays as it was.
    if (written != size) {
        return false;
    }
    p_text->append(chars.data(), (size_t)written);
    p_text->append("\n");
    return true;
}

// The returned root belongs to the caller, which gives it up to gen_tuning_append.
static ParserVar* gen_tuning_timing(void)
{
    GAME_TIMING timing;
    game_timing_set_defaults(&timing);
    ParserVar* p_var = gen_tuning_record("GAME_TIMING", "Timing");
    if (p_var == nullptr) {
        return nullptr;
    }
    // Each key is the name as it stands in the file, paired with the field of the same name. A new
    // timing needs a row here to reach the file.
    const struct { const char* mpKey; float mValue; } keys[] = {
        {"ToSetupTransition", timing.ToSetupTransition},
        {"PostSetupPause", timing.PostSetupPause},
        {"ToShotTransition", timing.ToShotTransition},
        {"PostShotPause", timing.PostShotPause},
        {"ToViewShotTransition", timing.ToViewShotTransition},
        {"ViewShotPause", timing.ViewShotPause},
        {"ToViewRoundTransition", timing.ToViewRoundTransition},
        {"ViewRoundPause", timing.ViewRoundPause},
        {"AiShotDelay", timing.AiShotDelay},
    };
    for (const auto& key : keys) {
        parser_var_add_member(p_var, parser_var_create_float(key.mpKey, key.mValue));
    }
    return p_var;
}

// A camera description in the file's form: the mode's word, the members
// the mode takes, angles in degrees (the pitch written as a rise).
static ParserVar* gen_tuning_camera(const char* p_name, const PUCK_CAMERA* p_cam)
{
    ParserVar* p_var = gen_tuning_record("PUCK_CAMERA", p_name);
    if (p_var == nullptr) {
        return nullptr;
    }
    parser_var_add_member(p_var, parser_var_create_string("Mode", puck_camera_mode_name(p_cam->mMode)));
    const int mode = p_cam->mMode;
    // The members by mode: FIXED takes EyePos and LookAt, WATCH takes EyePos and TargetOffset,
    // FOLLOW takes LookAt and TargetOffset, and FOLLOW_RPY takes TargetOffset with the pitch, yaw
    // and distance.
    if (mode == PUCK_CAMERA_FIXED || mode == PUCK_CAMERA_WATCH) {
        parser_var_add_member(p_var, parser_var_create_vector("EyePos", &p_cam->EyePos));
    }
    if (mode == PUCK_CAMERA_FIXED || mode == PUCK_CAMERA_FOLLOW) {
        parser_var_add_member(p_var, parser_var_create_vector("LookAt", &p_cam->LookAt));
    }
    if (mode != PUCK_CAMERA_FIXED) {
        parser_var_add_member(p_var, parser_var_create_vector("TargetOffset", &p_cam->TargetOffset));
    }
    if (mode == PUCK_CAMERA_FOLLOW_RPY) {
        // The sign flips between memory and file: an EyePitch of -0.35 radians is written as
        // 20.0535. The yaw below keeps its sign, and the distance is a length, so it is not
        // converted.
        parser_var_add_member(p_var, parser_var_create_float("EyePitch", gen_tuning_degrees(-p_cam->EyePitch)));
        parser_var_add_member(p_var, parser_var_create_float("EyeYaw", gen_tuning_degrees(p_cam->EyeYaw)));
        parser_var_add_member(p_var, parser_var_create_float("EyeDist", p_cam->EyeDist));
    }
    return p_var;
}

static ParserVar* gen_tuning_spring(void)
{
    PUCK_CAMERA_TUNING tuning;
    puck_camera_tuning_set_defaults(&tuning);
    ParserVar* p_var = gen_tuning_record("PUCK_CAMERA_TUNING", "CameraTuning");
    if (p_var == nullptr) {
        return nullptr;
    }
    parser_var_add_member(p_var, parser_var_create_float("MaxTargetSpeed", tuning.MaxTargetSpeed));
    parser_var_add_member(p_var, parser_var_create_float("MaxTargetAccel", tuning.MaxTargetAccel));
    parser_var_add_member(p_var, parser_var_create_float("SpringStrength", tuning.SpringStrength));
    return p_var;
}

static bool gen_tuning_cameras(std::string* p_text)
{
    // The order of the rows is the order of the records in the text, with the spring record after
    // them.
    static const struct { const char* mpName; int mWhich; } skSets[] = {
        {"DuringShotLow", GAME_CAMERA_LOW},
        {"DuringShotMed", GAME_CAMERA_NORMAL},
        {"DuringShotHigh", GAME_CAMERA_HIGH},
        {"AfterShot", GAME_CAMERA_DEFAULT_AFTER_SHOT},
        {"AfterRound", GAME_CAMERA_DEFAULT_AFTER_ROUND},
    };
    bool b_ok = true;
    for (const auto& set : skSets) {
        PUCK_CAMERA cam;
        game_camera_default(&cam, set.mWhich);
        // The call stands left of b_ok, so the remaining sets are still built after one has
        // failed.
        b_ok = gen_tuning_append(p_text, gen_tuning_camera(set.mpName, &cam)) && b_ok;
    }
    return gen_tuning_append(p_text, gen_tuning_spring()) && b_ok;
}

static bool gen_tuning(DatakitContext* p_ctx)
{
    // All parser work lies between this push and the pop below. Each root is destroyed inside
    // gen_tuning_append, and only the plain strings are used after the pop.
    parser_scope_push();
    std::string timing;
    bool b_ok = gen_tuning_append(&timing, gen_tuning_timing());
    std::string cameras;
    b_ok = gen_tuning_cameras(&cameras) && b_ok;
    parser_scope_pop();
    if (!b_ok) {
        return false;
    }
    b_ok = datakit_write_file(p_ctx, "tuning/timing.og", timing.data(), timing.size());
    // Both camera files get the same text, so the play and attract cameras start out identical.
    b_ok = datakit_write_file(p_ctx, "tuning/camera_play.og", cameras.data(), cameras.size()) && b_ok;
    b_ok = datakit_write_file(p_ctx, "tuning/camera_attract.og", cameras.data(), cameras.size()) && b_ok;
    return b_ok;
}

DATAKIT_GENERATOR(tuning, gen_tuning);
