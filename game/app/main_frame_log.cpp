// The main loop's frame-time log (game/app/frame_log.h): opened when
// GAME_FRAME_LOG names a file, read once at start-up; each frame's work, the
// start-up to the first drawn frame and the mode changes.
#include "game/app/main.h"

#include "foundation/debug.h"
#include "game/modes/end_screens.h"
#include "game/app/frame_log.h"
#include "game/modes/attract_mode.h"
#include "game/modes/main_menu_mode.h"
#include "game/app/mode.h"
#include "game/modes/solo_mode.h"
#include "graphics/window/gl_window.h"
#include "operator/test_mode.h"
#include "game/app/main_frame.h"

#include <cstdlib>

static FrameLog sFrameLog = {-1, 0, 0, false, false, 0, 0, {0}};
static const ModeDef* spFrameLogMode = nullptr;

static const struct {
    const ModeDef* mpMode;
    const char* mpName;
} sFrameLogModeNames[] = {
    {&attract_mode_def, "attract"},
    {&main_menu_mode_def, "main_menu"},
    {&solo_mode_def, "practice"},
    {&game_over_mode_def, "game_over"},
    {&congratulations_mode_def, "congratulations"},
    {&test_mode_def, "test"},
    {&setup_wizard_mode_def, "setup_wizard"},
};

const char* main_frame_log_mode_name(const ModeDef* p_mode)
{
    for (const auto& row : sFrameLogModeNames)
        if (row.mpMode == p_mode) return row.mpName;
    return "other";
}

void main_frame_log_open(uint64_t entry_usec)
{
    const char* p_path = getenv("GAME_FRAME_LOG");
    if (p_path == nullptr || p_path[0] == '\0') return;
    frame_log_close(&sFrameLog);
    spFrameLogMode = nullptr;
    if (frame_log_open(&sFrameLog, p_path, entry_usec))
        debug_logf("frame log: recording frame times into %s", p_path);
    else
        debug_logf("frame log: cannot write %s (GAME_FRAME_LOG); no frame times recorded", p_path);
}

uint64_t main_frame_log_begin(void) { return frame_log_is_open(&sFrameLog) ? frame_log_now_usec() : 0; }

void main_frame_log_end(uint64_t start_usec)
{
    if (!frame_log_is_open(&sFrameLog)) return;
    const uint64_t end_usec = frame_log_now_usec();
    frame_log_start(&sFrameLog, end_usec, get_window_width(), get_window_height());
    frame_log_frame(&sFrameLog, start_usec, end_usec);
    const ModeDef* p_mode = mode_get_current();
    if (p_mode != spFrameLogMode) {
        spFrameLogMode = p_mode;
        if (p_mode != nullptr) frame_log_mode(&sFrameLog, main_frame_log_mode_name(p_mode), start_usec);
    }
}

void main_frame_log_close(void) { frame_log_close(&sFrameLog); }
