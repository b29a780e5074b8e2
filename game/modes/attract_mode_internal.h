// The attract loop's own state, shared by its screen files.
#pragma once

#include <cstdint>

#include "game/modes/tutorial.h"
#include "game/play/game_state.h"
#include "game/ui/ui_element.h"
#include "records/competition.h"
#include "records/high_score.h"
#include "sim/shot_simulator.h"

#define ATTRACT_FOV 0.6981317f  // 40 degrees

enum {
    ATTRACT_LOBBY_MAX_LINES = 18,
    ATTRACT_LOBBY_LINE_SIZE = 128,
    ATTRACT_NUM_TIP_PAGES = 4,
    ATTRACT_NUM_FLARES = 3,
};

struct AttractMode {
    int32_t mIndex;                  // sAttractIndex: the screen counter
    uint64_t mScreenStartMsec;       // sAttractScreenStart, monotonic
    uint64_t mStartMsec;             // sAttractStart, monotonic
    bool mbShowHighScoresNext;
    int32_t mHighScoreList;          // 0-5
    const HIGH_SCORE* mpHighScoreReplay;
    bool mbReplaySceneLoaded;
    uint32_t mBoardIndex;
    int32_t mBoardCount;
    int32_t mBoardShown;
    bool mBoardRecent[COMP_MAX_LEADERBOARDS];
    int32_t mTipPage;
    int32_t mTutorialFile;
    TUTORIAL* mpTutorials;
    TextElement* mpTutorialTexts;
    TUTORIAL* mpTutorial;            // the current tutorial; null: texts only
    int32_t mReplayRules;            // the table type of the replayed shot
    char mLobbyLines[ATTRACT_LOBBY_MAX_LINES][ATTRACT_LOBBY_LINE_SIZE];
    int32_t mLobbyCount;
    uint64_t mLobbyAskedMsec;        // last lobby request; 0: none yet
    bool mbLobbyAsked;
    SHOT_SIMULATOR mSim;
    GameVisuals mVisuals;
    UiElement mTournament, mTournamentResults;
    UiElement mFade, mListTitle[6], mFlare[ATTRACT_NUM_FLARES];
    UiElement mLobbyBackground, mLobbyNobody, mLobbyFrame, mLobbyJoin, mLobbyChallenge;
    UiElement mTipPages[ATTRACT_NUM_TIP_PAGES], mTipInstructions;
    UiElement mScoreBackground[3];   // standard, circular, bumper
};

extern AttractMode gAttract;

struct TextContext;

// A text context with the font, alignment, colour (0xRRGGBBAA) and pen.
void attract_text(TextContext* p_ctx, int font, int align, uint32_t color, float x, float y);
// An entry's date and time in the operator's time zone, font 7, left-aligned.
void attract_draw_date_time(float x, float y, uint32_t seconds, uint32_t color);
// The puck picture of a colour and decal ("data/UI/high_score/pred1.png"),
// top-left at (x, top), at scale 0.45; nothing outside the 8 x 8 pictures.
void attract_draw_puck_icon(int32_t color, int32_t decal, float x, float top);

// The running flag (also set by the attract versus game).
void attract_set_running(bool b_running);

// The replay of a saved shot: the simulator gets the defaults of
// `default_rules` and the shot; on success the shot's table type is used,
// both sides take its colours and decals, the newest puck of both states is
// held, and (with `b_load_scene`) the venue of that table type is loaded
// with the pucks. False (nothing changed but the simulator) when the file
// does not give a shot.
bool attract_replay_load(const char* p_path, int default_rules, bool b_load_scene, bool b_one_team);
// One tick of the replay: the simulator's step and the pucks.
void attract_replay_step(float dt);
// Launches the held puck: stage running, the camera following and blending
// to `p_camera` over `blend` seconds.
void attract_replay_launch(const PUCK_CAMERA* p_camera, float blend);
// The replay's scene and pucks go (when it loaded them).
void attract_replay_unload(void);
