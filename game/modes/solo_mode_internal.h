// The practice mode's own state, shared by its play, draw and results files.
#pragma once

#include "game/play/game_state.h"
#include "game/modes/popup_menu.h"
#include "game/modes/solo_mode.h"
#include "game/ui/play_reminders.h"
#include "game/ui/ui_element.h"
#include "sim/team.h"

struct SoloElements {
    UiElement mLeftFrame;
    UiElement mLeftNameFrame;
    UiElement mNameBar[TEAM_COLOR_MAX];
    UiElement mLeftScore;
    UiElement mGaugeBackground;
    UiElement mGaugeTick;
    PlayReminders mReminders;
    UiElement mResultsBackground;
};

struct SoloMode {
    ROUND mRound;                  // sPracticeRound
    PuckHandler mPuckHandler;      // sPracticePuckHandler
    PopupStack mChallengeStack;    // sPracticeChallengeStack
    float mIdleSeconds;            // sPracticeIdleSeconds
    uint32_t mSeenInputActivity;   // controls_input_activity when the idle time last restarted
    int32_t mShownPoints;          // sPracticeShownPoints
    bool mbHangerShown;            // sPracticeHangerShown
    float mGaugeValue;             // sPracticeGaugeValue
    bool mbScoreEntered;           // sPracticeScoreEntered
    SIM_STATE mFinalState;         // sPracticeFinalState
    int32_t mFinalScore;           // sPracticeFinalScore
    int32_t mResultPlace;          // sPracticeResultPlace
    int32_t mResultTimeStamp;      // the new high-score entry's time stamp
    bool mbOfferName;              // the entry took the location's name: the player may type one
    GameVisuals mVisuals;
    SoloElements mElements;
};

extern SoloMode gSoloMode;

// The left side's colour, kept inside the colour table.
int solo_left_color(void);
bool solo_is_tournament(void);
// The play screen's elements (all but the results panel) and their per-tick advance.
void solo_load_play_elements(void);
void solo_update_play_elements(void);
