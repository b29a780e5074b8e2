// The game in progress and the routines that every play mode shares
// (practice, versus, the computer-played attract game): the record of one
// game, the drawing record of a play screen, the shared play flags, putting
// a puck in the hand, the three ways a puck is thrown (the local player's
// flick, a remote player's replayed motion, the computer), stepping a thrown
// shot until its after-shot wait is over, and the simulation's sounds.
//
// Each shot: game_setup_shot, then one of the throw functions per tick until
// the throw, the round's updates, then game_shot_step per tick until it
// returns true. Main thread only.
#pragma once

#include <cstdint>

#include "announcer/shot_comment.h"
#include "foundation/vec4.h"
#include "game/ui/message_ticker.h"
#include "game/pucks/puck_camera.h"
#include "game/pucks/puck_handler.h"
#include "game/pucks/puck_visual.h"
#include "sim/player_data.h"
#include "sim/round_manager.h"
#include "sim/sim_motion.h"
#include "sim/team.h"

// Play types (g_play_type).
enum {
    PLAY_TYPE_MENUS      = 0,
    PLAY_TYPE_PRACTICE   = 1,
    PLAY_TYPE_TOURNAMENT = 2,
    PLAY_TYPE_VERSUS     = 3,  // two sides on this cabinet or against the computer
    PLAY_TYPE_REMOTE     = 4,  // against a remote player
};

enum { GAME_NUM_VISUAL_PUCKS = 8 };

// Where a new puck is put in the hand (raw trackball position).
enum { GAME_SETUP_RAW_X = 1024, GAME_SETUP_RAW_Y = 1843 };
// A hand dragged this far beyond MinZ forces the next flick reading to throw.
#define GAME_FORCE_FLICK_DEPTH (0.9144f)
// Remote play: the hand's path is sent about every quarter second; received
// positions start this late and are then shown one per tick.
#define GAME_MOTION_SEND_SECONDS (0.25f)
#define GAME_MOTION_SHOW_DELAY (0.125f)

// One game.
struct GameModeState {
    GAME_INIT mGameInit;       // goal, first shooter, table type, players
    ROUND     mRound;          // the round being played
    int32_t   mRoundsPlayed;
    int32_t   mTeamTotals[2];
    int32_t   mNextShooter;    // the team that throws first in the next round
};

// A play mode's drawing record.
struct GameVisuals {
    MessageTicker mTicker;
    PuckCam       mPuckCam;    // with the camera phase word (PUCK_CAM_PHASE_*)
    PuckVisual    mPucks[GAME_NUM_VISUAL_PUCKS];
    COMMENT       mComment;
};

// A target shot: position, then velocity.
enum { GAME_SHOT_POS = 0, GAME_SHOT_VEL = 1, GAME_SHOT_VECTORS = 2 };

// Shared play flags: set by the menus and modes, read by every play screen.
extern int32_t    g_play_type;
extern int32_t    g_num_local_players;   // 1 or 2
extern int32_t    g_num_players;         // sides in the game, 1 or 2
extern int32_t    gLocalTeam;            // this cabinet's side
extern uint8_t    g_game_has_trackball;  // 1: the game, not a popup, owns the trackball
extern TEAM_COLOR g_team_color[2];
extern TEAM_DECAL g_team_decal[2];
// The versus modes' game.
extern GameModeState g_vs_game;
// x^2 + y^2 of the last flick reading that made no throw.
extern float      g_flick_strength;
// The collision and edge sounds, passed to every simulation step.
extern const SIM_CALLBACKS game_sim_callbacks;

// Clears the record, copies the set-up, next shooter = the first shooter.
void game_mode_state_init(GameModeState* p_gm, const GAME_INIT* p_game_init);
// Practice and tournament: the operator's points per game of the table type;
// versus: the goal of g_vs_game; otherwise 0.
int  game_get_points_to_win(int table_type);
// Versus: the team's total in g_vs_game; otherwise 0.
int  game_get_team_total(int team);
// Team colours RED and BLUE, decals DECAL_0 (every game start).
void game_set_start_teams(void);

// Clears the record and makes it the visuals that colour changes re-texture.
void game_visuals_reset(GameVisuals* p_visuals);
// The visuals of the play screen (the last reset), or null.
GameVisuals* game_visuals_current(void);
// The record stops being the play screen's (its owner goes away).
void game_visuals_forget(GameVisuals* p_visuals);

// Puts the next puck in the hand for the team.
void game_setup_shot(int rules, PuckHandler* p_handler, ROUND* p_round, int team);
// Once per tick while the round waits for the throw.
void game_player_shot(ROUND* p_round, GameVisuals* p_visuals, PuckHandler* p_handler, float dt);
void game_remote_shot(ROUND* p_round, GameVisuals* p_visuals, PuckHandler* p_handler,
                      const Vec4 p_target[GAME_SHOT_VECTORS]);
void game_auto_shot(ROUND* p_round, GameVisuals* p_visuals, PuckHandler* p_handler,
                    const Vec4 p_target[GAME_SHOT_VECTORS]);
// Once per tick after the shot came to rest; true when its wait is over.
bool game_shot_step(int rules, ROUND* p_round, GameVisuals* p_visuals);
// The visual pucks and the puck camera follow a simulator's current state.
void game_visuals_follow(GameVisuals* p_visuals, SHOT_SIMULATOR* p_sim);
void game_visuals_follow_blend(GameVisuals* p_visuals, SHOT_SIMULATOR* p_sim);

// The results screens' replay of a saved shot. Start: the simulator takes
// the state and the visuals follow it, its newest puck back in the hand;
// true when that puck had to be put into HELD (the caller logs it); with no
// puck in use nothing is held. Tick: `steps` simulation steps of dt, the
// puck let go once the set-up wait of the timing record is over (the camera
// then follows it), the shot evaluated once at rest and the camera blended
// to the after-round view; true once the after-round view has lasted
// `hold_seconds`.
bool game_replay_start(int rules, SHOT_SIMULATOR* p_sim, const SIM_STATE* p_state, GameVisuals* p_visuals);
bool game_replay_tick(int rules, SHOT_SIMULATOR* p_sim, PuckCam* p_cam, float dt, int steps, float hold_seconds);

// Each of the six numbers printed with "%f" and read back, so that every
// cabinet simulates the same numbers. A number that is not finite, or too
// large to print in 16 characters, becomes 0 (and false is returned).
bool game_quantize_shot(Vec4 p_shot[GAME_SHOT_VECTORS]);
// A shot from another cabinet or a file: finite, the position inside the
// table's placing area at the surface, the speed at most
// ROUND_MAX_THROW_SPEED. Checked before it reaches the simulation.
bool game_shot_target_is_valid(const Vec4 p_shot[GAME_SHOT_VECTORS], const SIM_TABLE* p_table);
// A hand position (a received path point) inside the placing area.
bool game_hand_pos_is_valid(const Vec4* p_pos, const SIM_TABLE* p_table);
// The newest puck in use of a state, or null when none is in use.
const SIM_PUCK* game_newest_puck(const SIM_STATE* p_state);

// The simulation's sound callbacks.
void game_collision_sound(const Vec4* p_point, float magnitude);
void game_edge_sound(int kind, const Vec4* p_pos, float magnitude);
