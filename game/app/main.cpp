// The program's main module: start-up in its fixed order, the main loop (one
// update and one render a frame, submodes ticked at a fixed 1/60 s), the
// cabinet rules outside any mode and the orderly shutdown.
#include "game/app/main.h"

#include <malloc.h>

#include "announcer/announcer.h"
#include "devices/cabinet_serial.h"
#include "devices/card_reader.h"
#include "devices/lib_card_reader.h"
#include "devices/controls.h"
#include "devices/sound.h"
#include "devices/trackball.h"
#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/lib_file.h"
#include "foundation/lib_math.h"
#include "foundation/lib_string.h"
#include "foundation/lib_timer.h"
#include "foundation/metrics.h"
#include "foundation/parser.h"
#include "foundation/qnode.h"
#include "foundation/resource_lock.h"
#include "foundation/timezone.h"
#include "game/play/common_mode.h"
#include "game/flow/fade.h"
#include "game/app/frame_log.h"
#include "game/modes/attract_mode.h"
#include "game/modes/main_menu_mode.h"
#include "net/updater_shm.h"
#include "net/dns_handler.h"
#include "net/lan.h"
#include "net/file_sync.h"
#include "net/server.h"
#include "net/client.h"
#include "records/competition.h"
#include "game/play/game_players.h"
#include "game/play/game_records.h"
#include "game/play/game_sounds.h"
#include "game/play/game_state.h"
#include "game/flow/mode.h"
#include "game/flow/movie.h"
#include "game/scene/scene_manager.h"
#include "game/ui/ui.h"
#include "graphics/window/blink_timers.h"
#include "graphics/2d/draw2d.h"
#include "graphics/2d/fonts.h"
#include "graphics/window/gl_window.h"
#include "graphics/render/graphics_light.h"
#include "graphics/render/graphics_test_shape.h"
#include "graphics/window/lib_graphics.h"
#include "graphics/2d/tex2d.h"
#include "sim/player_data.h"
#include "operator/accounting.h"
#include "operator/nonvol.h"
#include "operator/test_mode.h"
#include "graphics/engine_ext/graphics_core.h"
#include "graphics/engine_ext/texture_ext.h"
#include "platform/engine/engine_core.h"
#include "platform/engine/res_manager.h"
#include "foundation/game_path.h"
#include "platform/system_actions.h"
#include "sim/ai_data.h"
#include "sim/points_map.h"
#include "game/app/main_var_tree.h"
#include "game/app/main_frame.h"
#include "game/app/main_error_log.h"

#include <GL/gl.h>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

// Brings the program up in numbered steps, then repeats update, render and pacing until a shutdown
// or restart is asked for. main_run drives everything: main_update reads the clock and the
// controls, applies the cabinet rules and advances the modes and the scene, and main_render draws
// the result. Mode changes are queued, so the rules check for a pending one before asking for
// another. Other threads and callbacks only raise atomic flags, which the loop reads between
// frames, so the teardown runs on the main thread.
int32_t g_game_in_progress = 0;
char g_program_name[256] = "";
char g_cabinet_serial[CABINET_SERIAL_SIZE] = "";
bool g_door_entry = false;
PLAYER_DATA g_player_data[2];

// What the announcer asks of the game: its volume setting and the colours.

static bool sbNormalOperation = true;
// Gates the select button and the coin volume rule. sbNormalOperation separately gates the coin
// inputs, the test and door buttons and the service credit.
static bool sbGameStartEnabled = true;

static uint64_t sFrameStopwatch = 0;
static uint32_t sFrameUsec = 0;
static float sDt = 0.0f;
// Kept between frames, because main_run_fixed_ticks takes it by address at each update.
static float sTickAccumulator = 0.0f;
// Seconds left at the raised coin volume; 0 means that no countdown is running.
static float sCoinVolumeCountdown = 0.0f;

static const int sCoinSounds[] = {6};
static int sCoinSoundPosition = 0;

static CLIENT_MANAGER* spClientManager = nullptr;

// Shutdown and restart are carried out by the main loop between frames.
static pthread_t sMainThread;
// Atomic because main_shutdown and reset_game may set these from other threads while the main loop
// reads them.
static std::atomic<bool> sbShutdownRequested{false};
static std::atomic<bool> sbRestartRequested{false};

// Time at which the last frame's pacing ended; 0 until the first frame has been paced.
static uint64_t sFramePaceUsec = 0;

// Valid only after main_startup has stored sMainThread.
static bool main_on_main_thread(void) { return pthread_equal(pthread_self(), sMainThread) != 0; }

// Switches the coin inputs and the flag together, so coins are not taken while the cabinet is out
// of normal operation.
void main_set_normal_operation(uint8_t on)
{
    if (on) controls_coins_enable();
    else controls_coins_disable();
    sbNormalOperation = on != 0;
}

void main_set_game_start_enabled(uint8_t on) { sbGameStartEnabled = on != 0; }
bool main_get_normal_operation(void) { return sbNormalOperation; }
bool main_get_game_start_enabled(void) { return sbGameStartEnabled; }
float main_get_credit(void) { return credits_get(); }

// In free play nothing is taken, so callers need not check the setting themselves.
void main_spend_credit(float amount)
{
    if (g_nonvol.free) return;
    credits_subtract(amount);
}

CLIENT_MANAGER* main_get_client_manager(void) { return spClientManager; }
void main_set_client_manager(CLIENT_MANAGER* p_manager) { spClientManager = p_manager; }

void main_fill_player_location(PLAYER_DATA* p_pd)
{
    ASSERT_OR_RETURN(p_pd != NULL);
    // Cleared first, so whatever the player record held before is gone and only the cabinet's own
    // details are filled in. Strings too long for their fields are cut and still terminated.
    player_data_clear(p_pd);
    snprintf(p_pd->mSerialNumber, sizeof p_pd->mSerialNumber, "%s", g_cabinet_serial);
    snprintf(p_pd->mLocation, sizeof p_pd->mLocation, "%s", g_nonvol.arc);
    snprintf(p_pd->mCity, sizeof p_pd->mCity, "%s", g_nonvol.cty);
    p_pd->mRegion = (int32_t)g_nonvol.ust;
    p_pd->mCountry = (int32_t)g_nonvol.ctry;
}

void main_play_coin_sound(void)
{
    sound_play(sCoinSounds[sCoinSoundPosition], 0, -0.5f);
    sCoinSoundPosition = 0;
}

void main_coin_callback(float amount)
{
    main_play_coin_sound();
    acct_add_money(amount);
}

// The escape callback: the orderly shutdown, always between two frames.
static void main_escape_callback(void) { sbShutdownRequested = true; }
// The controls' third callback, never called.
static void main_unused_callback(void) {}

// Runs on the main thread only, as it destroys the GL context and the modes. The frame log is
// closed first so that its waiting lines reach the file, and the debug library goes last of the
// libraries because the others may still log.
static void main_shutdown_sequence(void)
{
    debug_printf("--- shutting down ---\n");
    main_frame_log_close();
    client_manager_free(spClientManager);
    spClientManager = nullptr;
    trackball_stop();
    // Every shape instance (scene objects, pucks) goes before the engine
    // frees the shapes.
    mode_shutdown();
    scenemgr_unload_scene();
    ui_shutdown();
    // The engine lets go of its textures while the GL context still exists.
    graphics_test_shape_unload();
    log_trace("graphics_core_shutdown");
    graphics_core_shutdown();
    // Closes the window only after the shapes and textures are gone, since freeing GL objects
    // needs a live context.
    gl_close_window();
    parser_type_free_all();
    log_trace("lib_*_shutdown");
    lib_graphics_shutdown();
    lib_card_reader_shutdown();
    lib_file_shutdown();
    lib_string_shutdown();
    lib_math_shutdown();
    lib_metrics_shutdown();
    lib_timer_shutdown();
    lib_debug_shutdown();
    log_trace("LOG END");
}

// Ends the process without running static destructors under the threads
// that are still running.
[[noreturn]] static void main_exit(int status)
{
    // _exit does not flush the stdio buffers, so they are written out here first.
    fflush(nullptr);
    _exit(status);
}

// Does not return. On the main thread it tears down and exits at once; on any other it raises the
// flag and sleeps until the main loop ends the process.
void main_shutdown(void)
{
    if (!main_on_main_thread()) {
        sbShutdownRequested = true;
        // pause returns after a handled signal, so it is repeated to keep the caller from running
        // on.
        for (;;) pause();
    }
    main_shutdown_sequence();
    main_exit(0);
}

static void main_restart_exit(void)
{
    main_shutdown_sequence();
    main_exit(0);
}

// Hands a call from another thread to the main loop in the same way as main_shutdown. On the main
// thread the teardown is passed on as main_restart_exit, for the restart action to call.
void reset_game(void)
{
    if (!main_on_main_thread()) {
        sbRestartRequested = true;
        for (;;) pause();
    }
    log_trace("reset_game()");
    system_action_restart_game(main_restart_exit);
}

void reboot_PC(void)
{
    log_trace("reboot_PC()");
    system_action_reboot();
    // Where the reboot was only recorded the game ends as the reboot would end it.
    sbShutdownRequested = true;
}

static void main_trace(const char* step) { log_trace(step); }

// Entries 0 and 1 hold the scale in percent and entries 2 and 3 the direction. A value of 150
// gives 1.5 when its direction entry is nonzero and -1.5 when it is zero.
static float main_setting_trackball_scale(int axis)
{
    float scale = (float)g_nonvol.tball[axis] / 100.0f;
    return g_nonvol.tball[2 + axis] ? scale : -scale;
}


static bool sbCHeapLimitsRefused = false;  // by main_set_c_heap_limits; logged once the log is up

// The order matters: the log comes up before the steps that write to it, the settings before the
// coin values, volumes and trackball scales taken from them, and the window before the code that
// draws.
void main_startup(void)
{
    // Stored first, because main_shutdown and reset_game compare the calling thread with it.
    sMainThread = pthread_self();
    main_install_interfaces();
    if (!main_game_directory_ok()) main_exit(1);

    // 1-4: state tree, old logs, coin card, memory lock, SIGPIPE, logf rotation.
    main_make_state_tree();
    {
        struct tm local;
        memset(&local, 0, sizeof local);
        timezone_localtime(&local, time(nullptr), "US/Pacific");
        // tm_mon counts from 0, so March arrives as 2 and is passed on as 3.
        main_delete_old_error_logs(local.tm_mon + 1, local.tm_mday);
    }
    controls_coin_card_open();
    // Locks only the pages mapped at this moment; memory allocated later can still be paged out.
    if (system_actions_enabled()) mlockall(MCL_CURRENT);
    // Writing to a connection the peer has closed would otherwise end the process; with the signal
    // ignored the write fails with an error instead.
    signal(SIGPIPE, SIG_IGN);
    main_rotate_logf();

    // 5: libraries.
    updater_shm_attach();
    lib_debug_startup("var/console.log", main_log_callback);
    if (sbCHeapLimitsRefused) debug_logf("main_set_c_heap_limits: the C library kept its own heap limits\n");
    lib_timer_startup();
    lib_metrics_startup();
    lib_math_startup();
    lib_string_startup();
    lib_file_init();
    lib_graphics_startup();
    lib_card_reader_startup();
    debug_printf("started pid %d (main thread -- startup)\n", (int)getpid());
    metrics_request_reset();

    // 6: engine services, one resource directory.
    main_trace("graphics_core_startup");
    graphics_core_startup();
    // Scene changes find the textures of the scenes before in memory.
    texture_set_released_budget(TEXTURE_RELEASED_BUDGET_BYTES);
    res_set_mod_paths("data");

    // 7: clocks, random numbers, queues, locks, serial number.
    main_trace("init_master_timer");
    init_master_timer();
    main_trace("math_set_seed");
    math_set_seed((uint32_t)time(nullptr));
    main_trace("init_qnodes");
    init_qnodes();
    main_trace("init_resource");
    init_resource();
    cabinet_serial_read(g_cabinet_serial, sizeof g_cabinet_serial);

    // 8: settings, accounting, meters.
    main_trace("init_nonvol");
    init_nonvol();
    // The settings hold cents, so a chute value of 25 becomes 0.25 credit money. init_nonvol must
    // have run before this.
    controls_set_coin1_value((float)g_nonvol.chute[0] / 100.0f);
    controls_set_coin2_value((float)g_nonvol.chute[1] / 100.0f);
    acct_load();
    meters_load();
    // The paid credit of before a power cut, and a coin booking it cut.
    credits_restore();
    acct_recover_coins();

    // 9: controls.
    main_trace("init_controls");
    init_controls();
    controls_set_coin_callback(main_coin_callback);
    controls_set_escape_callback(main_escape_callback);
    controls_set_unused_callback(main_unused_callback);

    // 10: window, lights, frame timing, blink timers, screen elements, fonts.
    main_trace("gl_create_window");
    int width = 640, height = 480;
    main_get_screen_size(&width, &height, main_resolution_code_from_file(GAME_SYSROOT_PATH("/game/data/misc.dat/res")));
    if (!gl_create_window(width, height)) {
        debug_logf("main_startup: the window could not be opened");
        fprintf(stderr, "game: the window could not be opened (%s)\n", gl_last_window_error());
        // Leaves without the shutdown sequence, as the modes, scene and client manager do not
        // exist yet.
        main_exit(1);
    }
    gl_check_error();
    graphics_lights_init();
    // Started here so that the first main_update has a reference; that first interval also covers
    // the rest of start-up.
    master_timer_start(&sFrameStopwatch);
    sFrameUsec = 0;
    sDt = 0.0f;
    blink_timers_reset();
    ui_startup();
    fonts_init();

    // 11: scenes, sound, modes, announcer, network, attract, movies, pictures,
    // file sync, card reader, competitions.
    main_trace("scenemgr_init");
    scenemgr_init();
    main_trace("InitSoundFX");
    // The table of sounds is handed over before the sound system starts.
    sound_set_defs(game_sound_defs, GAME_SOUND_COUNT);
    InitSoundFX();
    main_trace("mode_startup");
    mode_startup();
    main_trace("announcer_startup");
    announcer_startup();
    main_trace("ConnectIOQ::initDNSCache");
    ConnectIOQ::initDNSCache();
    main_trace("net_handler_startup");
    net_handler_startup();
    main_read_game_version();
    main_trace("attract_startup");
    attract_startup();
    main_trace("movie_startup");
    movie_startup();
    main_trace("tex2D_startup");
    tex2D_startup();
    main_trace("file_sync_startup");
    file_sync_startup();
    main_trace("cc_startup");
    cc_startup();
    main_trace("comp_startup");
    comp_startup();

    // 12: game server, client, trackball, records.
    main_trace("server_startup");
    server_read_port_offset();
    server_init(16);
    spClientManager = client_manager_init(2);
    trackball_init();
    trackball_set_limits(2048, 2048);
    trackball_center();
    trackball_set_x_scale(main_setting_trackball_scale(0));
    trackball_set_y_scale(main_setting_trackball_scale(1));
    game_load_shot_records();
    game_load_high_scores();
    tournament_build_leaderboards();

    // 13: the first mode (queued; the first frame carries it out).
    if (wizard_flag_exists()) {
        // The wizard runs with coins and game start off; the attract mode keeps both at their
        // initial true.
        main_set_normal_operation(0);
        main_set_game_start_enabled(0);
        mode_change(&setup_wizard_mode_def);
    } else {
        mode_change(&attract_mode_def);
    }

    // 14: the clock from the online service.
    if (g_nonvol.ltyp) client_get_time_from_server(ConnectIOQ::getServerIP(1));

    // 15: volume, start bell, allocation mark.
    sound_set_master_volume(g_nonvol.vol[1]);
    sound_play(10, 0, 1.0f);
    // Set last, so the allocations made during start-up lie before the mark.
    debug_mem_set_mark();
}

// Tests held buttons, not presses. It does not fire again on the next frame, because it turns
// normal operation off and main_update calls it only while that is on.
static void main_check_test_mode(void)
{
    if (g_controls_held & BUTTON_TEST) {
        debug_printf("entering test mode\n");
        main_set_normal_operation(0);
        main_set_game_start_enabled(0);
        mode_change(&test_mode_def);
        acct_event_test_mode();
    }
    if (g_controls_held & BUTTON_DOOR) {
        main_set_normal_operation(0);
        main_set_game_start_enabled(0);
        // Records that test mode was entered through the door, for other modules to read.
        g_door_entry = true;
        mode_change(&test_mode_def);
        acct_event_test_mode();
    }
}

// Starts a game when select is pressed, nothing else is pending or running, and the game is free
// or common_mode_can_start agrees.
static void main_check_game_start(void)
{
    if (!sbGameStartEnabled || mode_change_pending()) return;
    if (g_game_in_progress) return;
    if (!controls_pressed(BUTTON_SELECT)) return;
    if (!g_nonvol.free && !common_mode_can_start()) return;
    // Set at once, although the menu mode is only queued, so that neither a second start nor the
    // coin volume rule acts in the meantime.
    g_game_in_progress = 1;
    sound_stop_all();
    sound_set_master_volume(g_nonvol.vol[0]);
    game_set_start_teams();
    // Both records are wiped and refilled, so nothing of the previous players carries over into
    // the new game.
    main_fill_player_location(&g_player_data[0]);
    main_fill_player_location(&g_player_data[1]);
    team_player_info_clear();
    client_manager_set_player_data(spClientManager, &g_player_data[0]);
    mode_change(&main_menu_mode_def);
    acct_event_game_start();
}

// Raises the volume for coins while no game runs. During a game the level is left alone, as
// main_check_game_start has already set it.
static void main_coin_volume_rule(void)
{
    if (!sbGameStartEnabled || g_game_in_progress) return;
    if (g_controls_held & (BUTTON_COIN1 | BUTTON_COIN2)) {
        sound_set_master_volume(g_nonvol.vol[0]);
        // Reloaded on every frame the input is held, so the hold time runs from its release.
        sCoinVolumeCountdown = COIN_VOLUME_HOLD;
    }
    if (sCoinVolumeCountdown > 0.0f) {
        sCoinVolumeCountdown -= sDt;
        // Tests the crossing inside the running countdown, so the quiet level is restored once and
        // not on every later frame.
        if (sCoinVolumeCountdown <= 0.0f) {
            sound_set_master_volume(g_nonvol.vol[1]);
            sCoinVolumeCountdown = 0.0f;
        }
    }
}

// The time step and the latched controls come first because everything after them uses both. Mode
// and scene get the variable step once, then the fixed ticks run.
void main_update(void)
{
    gl_poll_events();
    if (gl_window_close_requested()) sbShutdownRequested = true;

    master_timer_update();
    // A long stall, such as the end of start-up, passes through the clamp before it becomes the
    // time step.
    sFrameUsec = main_clamp_frame_usec(master_timer_elapsed_usec(&sFrameStopwatch));
    sDt = timer_usec_to_sec(sFrameUsec);
    master_timer_start(&sFrameStopwatch);

    controls_latch();

    // Skipped while a mode change is queued, so a held button cannot queue test mode on top of it.
    if (sbNormalOperation && !mode_change_pending()) main_check_test_mode();

    // Read after the test check, so a service press in the frame that enters test mode adds no
    // credit.
    if (controls_pressed(BUTTON_SERV) && sbNormalOperation) {
        // The service credit is worth the cheaper chute: with 25 and 100 cents it adds 0.25.
        uint32_t cents = g_nonvol.chute[0] < g_nonvol.chute[1] ? g_nonvol.chute[0] : g_nonvol.chute[1];
        credits_add((float)cents / 100.0f, false);
        acct_event_service_credit();
    }

    main_check_game_start();
    main_coin_volume_rule();

    mode_update(sDt);
    scenemgr_update(sDt);
    // controls_latch is passed along with mode_tick so that the fixed ticks can read fresh
    // controls of their own.
    main_run_fixed_ticks(&sTickAccumulator, sDt, controls_latch, mode_tick);
    gl_check_error();
}

// Gives each pass the same known state whatever the one before it left on. Depth writes end up
// off, so a pass that needs them must turn them on.
static void main_reset_gl_state(void)
{
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_TEXTURE_CUBE_MAP);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_FALSE);
}

// Saves the lighting state before switching it off. Each call needs a matching main_2d_pass_end,
// or the attribute stack fills up.
static void main_2d_pass_begin(void)
{
    draw2d_begin();
    glPushAttrib(GL_LIGHTING_BIT);
    glDisable(GL_LIGHTING);
}

static void main_2d_pass_end(void)
{
    // Undone in reverse order: the lighting state was saved after draw2d_begin, so it is restored
    // before draw2d_end.
    glPopAttrib();
    draw2d_end();
}

// Draws back to front: cube maps, the clear and overlay, the scene with its mode drawing, the late
// pass, then the 2D pass with the fade over everything.
void main_render(void)
{
    blink_timers_update();
    tex2d_expire();

    if (gpSceneLowres != nullptr) {
        main_reset_gl_state();
        // Done before the window is cleared, so whatever this pass leaves in the framebuffer does
        // not show in the frame.
        scenemgr_render_cube_maps(gpSceneLowres);
    }

    main_reset_gl_state();
    main_2d_pass_begin();
    // Set again each frame, since the cube map pass may have changed the viewport.
    glViewport(0, 0, get_window_width(), get_window_height());
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // glClear obeys the depth mask, which the reset left off; without this line the depth buffer
    // would keep the last frame's values.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    mode_draw_overlay();
    main_2d_pass_end();

    main_reset_gl_state();
    if (gpScene != nullptr) scenemgr_draw(gpScene, &g_game_camera);
    glFlush();  // the renderer shades the scene while the late and 2D passes are set up
    mode_draw();

    main_reset_gl_state();
    mode_draw_late();

    main_reset_gl_state();
    main_2d_pass_begin();
    mode_draw_2d();
    // Drawn last, so the fade also covers the mode's 2D elements.
    fade_draw();
    main_2d_pass_end();

    glFlush();
    gl_swap_buffers();
}

// Where the display does not pace the swap (a virtual display), frames are
// held to 1/60 s so that the game runs at its real speed.
static void main_pace_frame(void)
{
    const uint64_t frame_usec = 16667;
    uint64_t now = timer_get_usec();
    // The first call has no earlier time and does not sleep. If the last frame ended at 1000000
    // and it is now 1010000, the sleep is 6667 microseconds; a frame of 16667 or more gets none.
    if (sFramePaceUsec != 0 && now >= sFramePaceUsec && now - sFramePaceUsec < frame_usec)
        usleep((useconds_t)(frame_usec - (now - sFramePaceUsec)));
    // Read again after the sleep, so the next frame is measured from the real wake-up and a late
    // frame is not made up by shortening later ones.
    sFramePaceUsec = timer_get_usec();
}

// Called before the log exists, so a refusal is kept in sbCHeapLimitsRefused for main_startup to
// report.
bool main_set_c_heap_limits(void)
{
    // mallopt returns 1 on success, and the second limit is not tried when the first is refused.
    // Setting either one also stops the C library from adjusting its mmap threshold by itself.
    const bool b_ok = mallopt(M_MMAP_THRESHOLD, MAIN_C_HEAP_MMAP_THRESHOLD) == 1 &&
                      mallopt(M_TRIM_THRESHOLD, MAIN_C_HEAP_TRIM_THRESHOLD) == 1;
    sbCHeapLimitsRefused = !b_ok;
    return b_ok;
}

// The loop has no exit of its own: the process ends inside main_shutdown or through the restart
// action.
int main_run(int argc, char** argv)
{
    // Taken before anything else, so the frame log can count all of start-up although it is opened
    // later.
    const uint64_t entry_usec = frame_log_now_usec();
    main_set_c_heap_limits();
    main_startup();
    main_frame_log_open(entry_usec);
    if (argc > 0 && argv[0] != nullptr) {
        const char* slash = strrchr(argv[0], '/');
        // Keeps only the part after the last slash, so bin/game becomes game; a name without a
        // slash is used whole.
        snprintf(g_program_name, sizeof g_program_name, "%s", slash ? slash + 1 : argv[0]);
    }
    sim_puck_load_points_maps();
    ai_data_load_params("data/ai_params.txt");
    common_mode_read_shot_shape_params("data/shot_shape_params.txt");

    for (;;) {
        const uint64_t frame_start_usec = main_frame_log_begin();
        metrics_end_frame();
        main_update();
        main_frame_log_render_begin(frame_start_usec);
        main_render();
        main_frame_log_render_end();
        metrics_do_pending_reset();
        // Closes the frame's record before the pacing sleep, so the pause is not counted as work.
        main_frame_log_end(frame_start_usec);
        main_pace_frame();
        // Checked between frames, when no update or drawing is under way, and before the shutdown
        // flag, so a restart is tried first when both are set.
        if (sbRestartRequested) reset_game();
        if (sbShutdownRequested) main_shutdown();
    }
}
