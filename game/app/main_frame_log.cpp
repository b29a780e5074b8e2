// The main loop's frame-time log (game/app/frame_log.h): opened when
// GAME_FRAME_LOG names a file, read once at start-up; each frame's work, the
// start-up to the first drawn frame and the mode changes.
#include "game/app/main.h"

#include "foundation/debug.h"
#include "game/modes/end_screens.h"
#include "game/app/frame_log.h"
#include "game/modes/attract_mode.h"
#include "game/modes/vs_attract_mode.h"
#include "foundation/debug_mem.h"
#include "game/modes/main_menu_mode.h"
#include "game/flow/mode.h"
#include "game/modes/solo_mode.h"
#include "game/modes/vs_mode.h"
#include "graphics/window/gl_window.h"
#include "operator/test_mode.h"
#include "game/app/main_frame.h"

// Measures the main loop for an optional log, and does next to nothing while that log is closed.
// Each frame passes its start time from begin through the render pair to end, which writes the
// frame's duration and then any change of mode or submode, plus a periodic memory figure. The
// render pair brackets the drawing with a GL query taken from a ring, so fragment counts reach the
// log some frames late, under the start time of the frame they belong to.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <cstring>

static FrameLog sFrameLog = {-1, 0, 0, false, false, 0, 0, {0}};
static const ModeDef* spFrameLogMode = nullptr;

// Fragment shader invocations per frame, from the renderer's pipeline
// statistics. A ring of queries: a frame's count is read some frames later,
// when the renderer has finished it, so the count never stalls a frame.
enum { FRAME_LOG_QUERIES = 4 };
static bool sbFragmentQueries = false;
static bool sbFragmentQueryActive = false;
static GLuint sFragmentQueries[FRAME_LOG_QUERIES];
// Start time of the frame each query measured, kept because the count is logged when a later frame
// reuses the slot.
static uint64_t sFragmentQueryStart[FRAME_LOG_QUERIES];
static bool sbFragmentQueryUsed[FRAME_LOG_QUERIES];
static int sFragmentQueryNext = 0;

// Rows are matched by the address of the mode definition, so a new mode is logged as "other" until
// it gets a row here.
static const struct {
    const ModeDef* mpMode;
    const char* mpName;
} sFrameLogModeNames[] = {
    {&attract_mode_def, "attract"},
    {&vs_attract_mode_def, "attract_game"},
    {&main_menu_mode_def, "main_menu"},
    {&solo_mode_def, "practice"},
    {&vs_mode_def, "versus"},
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
    // An empty variable counts as unset.
    if (p_path == nullptr || p_path[0] == '\0') return;
    // A log still open from an earlier call is closed first, and the remembered mode is cleared so
    // that the new log names the current mode again.
    frame_log_close(&sFrameLog);
    spFrameLogMode = nullptr;
    sbFragmentQueries = false;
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
        // Remembered even when null, so a mode that returns after a gap without one is logged
        // again.
        spFrameLogMode = p_mode;
        if (p_mode != nullptr) frame_log_mode(&sFrameLog, main_frame_log_mode_name(p_mode), start_usec);
    }
    static const SubmodeDef* sp_submode = nullptr;
    static int32_t s_row = -1;
    const SubmodeDef* p_submode = submode_get_current();
    // Both the definition and the row are compared, so moving between two rows that share one
    // definition still counts as a change.
    if (p_submode != sp_submode || submode_get_index() != s_row) {
        sp_submode = p_submode;
        s_row = submode_get_index();
        if (p_submode != nullptr) frame_log_submode(&sFrameLog, s_row, start_usec);
    }
    static uint64_t s_memory_usec = 0;
    // Logged on the first frame and then once at least 10,000,000 microseconds, ten seconds, have
    // passed.
    if (s_memory_usec == 0 || end_usec - s_memory_usec >= 10000000u) {
        s_memory_usec = end_usec;
        frame_log_memory(&sFrameLog, start_usec, (uint64_t)debug_mem_get_allocated_bytes());
    }
}

static bool main_frame_log_has_extension(const char* p_name)
{
    const char* p_all = (const char*)glGetString(GL_EXTENSIONS);
    // GL returns null here without a current context, and also in a core profile, where this
    // string query was removed; both count as no extension.
    if (p_all == nullptr) return false;
    const size_t length = strlen(p_name);
    for (const char* p = strstr(p_all, p_name); p != nullptr; p = strstr(p + length, p_name)) {
        // A hit must be a whole word in the space-separated list, since one extension's name can
        // be the beginning of another's. After a partial hit the search goes on behind it.
        const bool b_starts = p == p_all || p[-1] == ' ';
        if (b_starts && (p[length] == ' ' || p[length] == '\0')) return true;
    }
    return false;
}

void main_frame_log_render_begin(uint64_t start_usec)
{
    if (!frame_log_is_open(&sFrameLog)) return;
    if (!sbFragmentQueries) {
        // The extension is looked up once, on the first drawn frame with an open log, so a
        // renderer without it costs one log line and not one per frame.
        static bool sbChecked = false;
        if (sbChecked) return;
        sbChecked = true;
        if (!main_frame_log_has_extension("GL_ARB_pipeline_statistics_query")) {
            debug_logf("frame log: the renderer counts no fragments (no GL_ARB_pipeline_statistics_query)");
            return;
        }
        glGenQueries(FRAME_LOG_QUERIES, sFragmentQueries);
        memset(sbFragmentQueryUsed, 0, sizeof sbFragmentQueryUsed);
        sFragmentQueryNext = 0;
        sbFragmentQueries = true;
    }
    const int slot = sFragmentQueryNext;
    // A slot holds no result until its first use. With four slots, the count begun in frame 0 is
    // read in frame 4, just before its query object is begun again.
    if (sbFragmentQueryUsed[slot]) {
        // The oldest frame's count: waits only when the renderer is that far behind.
        GLuint64 count = 0;
        glGetQueryObjectui64v(sFragmentQueries[slot], GL_QUERY_RESULT, &count);
        frame_log_fragments(&sFrameLog, sFragmentQueryStart[slot], (uint64_t)count);
    }
    sFragmentQueryStart[slot] = start_usec;
    sbFragmentQueryUsed[slot] = true;
    glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, sFragmentQueries[slot]);
    sbFragmentQueryActive = true;
}

void main_frame_log_render_end(void)
{
    // GL rejects ending a query that was not begun, so the flag lets this be called after a begin
    // that returned early. The ring advances here, once the slot's query is complete.
    if (!sbFragmentQueryActive) return;
    glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    sbFragmentQueryActive = false;
    sFragmentQueryNext = (sFragmentQueryNext + 1) % FRAME_LOG_QUERIES;
}

void main_frame_log_close(void) { frame_log_close(&sFrameLog); }
