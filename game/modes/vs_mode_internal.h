// The versus mode's own state, shared by its play, draw and results files.
#pragma once

#include "foundation/vec4.h"
#include "game/modes/comm_menu.h"
#include "game/modes/popup_menu.h"
#include "game/modes/vs_mode.h"
#include "game/play/game_state.h"
#include "game/ui/play_reminders.h"
#include "game/ui/ui_element.h"
#include "sim/ai_data.h"
#include "sim/team.h"

struct VsElements {
    UiElement mOpponentName[AI_NUM_OPPONENTS];
    UiElement mPicture[AI_NUM_OPPONENTS];
    UiElement mPictureGood[AI_NUM_OPPONENTS];
    UiElement mPictureBad[AI_NUM_OPPONENTS];
    UiElement mRightFrame;
    UiElement mRightPlayerFrame;
    UiElement mLeftFrame;
    UiElement mRightNameFrame;
    UiElement mLeftNameFrame;
    UiElement mOpponentNameBar[TEAM_COLOR_MAX];
    UiElement mUserNameBar[TEAM_COLOR_MAX];
    UiElement mRightScore;
    UiElement mLeftScore;
    UiElement mShootsFirst[TEAM_COLOR_MAX];
    UiElement mGoalAndRound;
    PlayReminders mReminders;
    UiElement mResultsLeft;
    UiElement mResultsRight;
};

enum {
    VS_NC_FADE = 0,
    VS_NC_BLANK_IMAGE,
    VS_NC_FRAME_IMAGE,
    VS_NC_FRAME_NAME,
    VS_NC_PUCK_TOP,
    VS_NC_PUCK_BOTTOM,
    VS_NC_NEXT,
    VS_NC_CHALLENGER,
    VS_NC_NUM_SINGLE
};

struct VsChallengerElements {
    UiElement mSingle[VS_NC_NUM_SINGLE];
    UiElement mImage[AI_NUM_OPPONENTS];
    UiElement mName[AI_NUM_OPPONENTS];
};

struct VsMode {
    PuckHandler mPuckHandler;
    PopupStack mChallengeStack;
    CommMenu mCommMenu;                  // the chat menu of a remote game
    GameVisuals mVisuals;
    Vec4 mAiShot[GAME_SHOT_VECTORS];     // the computer's generated shot
    int32_t mShownTotal[2];              // sShownTotal
    float mIdleSeconds;                  // sIdleSeconds
    uint32_t mSeenInputActivity;         // controls_input_activity at the last restart
    bool mbContinueActive;               // sContinueActive
    float mContinueSeconds;              // sContinueSeconds
    float mContinueCredit;               // sContinueCredit
    int32_t mBestStyle, mWorstStyle;     // sBestStyle, sWorstStyle
    SIM_STATE mBestShot, mWorstShot;     // sBestShot, sWorstShot
    bool mbHaveLastShot;                 // a shot was evaluated this game
    SIM_STATE mLastShot;                 // its initial state (replayed when the winner has no best shot)
    bool mbOpponentDropHandled;          // sOpponentDropHandled
    bool mbHangerShown;                  // sHangerShown
    bool mbReactionShown;                // sReactionShown
    int32_t mReactionScore;              // sReactionScore
    float mNextChallengerSeconds;        // sNextChallengerSeconds
    int32_t mWinner;                     // the results' winner
    VsElements mElements;
    VsChallengerElements mChallenger;
};

extern VsMode gVsMode;
// Stems of the computer opponents in the scripts' names, in table order.
extern const char* const g_vs_opponent_stems[AI_NUM_OPPONENTS];

// The side's colour, kept inside the colour table.
int vs_team_color(int team);
bool vs_side_is_computer(const GameModeState* p_gm, int team);
bool vs_side_is_remote(const GameModeState* p_gm, int team);
bool vs_side_is_local(const GameModeState* p_gm, int team);
// The rules of the game, kept inside the rule sets.
int vs_rules(const GameModeState* p_gm);
// The computer opponent index of a side, kept inside the table.
int vs_opponent_index(const GameModeState* p_gm, int team);
// Generates the computer's (or the remote side's fallback) shot for the
// puck in the hand.
void vs_generate_shot(int team);
// The shown name of a side.
const char* vs_side_name(int team);

// The play screen's elements, their per-tick advance.
void vs_load_play_elements(void);
void vs_update_play_elements(void);
// Restarts the shoots-first banners and the goal-and-round element.
void vs_restart_round_banners(void);
// The announcer's view of the game.
struct AnnouncerGame;
void vs_fill_announcer_game(AnnouncerGame* p_game);
