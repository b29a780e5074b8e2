// The records of the screens: every screen of the game and of the service
// menu is a submode of a mode (the game's mode manager, game/flow/mode.h, runs
// them). They live here, below both, so that the service menu can define its
// screens.
#pragma once

#include <cstdint>

enum { FADE_NONE = -1, FADE_BLACK = 0, FADE_WHITE = 1 };

struct SubmodeDef {
    void (*mpInit)(void);
    void (*mpUpdate)(float dt);
    void (*mpDraw)(void);
    void (*mpDrawLate)(void);
    void (*mpDraw2D)(void);
    void (*mpExit)(void);
    uint8_t mHasOverlay;
    char mOverlayFile[128];
    uint8_t mMovieId;
    char mMovieDir[128];
};

struct SubmodeEntry {
    SubmodeDef* mpSubmode;
    int32_t mTransition;  // FADE_BLACK, FADE_WHITE, anything else: no fade
    float mDuration;      // seconds before the next row is queued; negative: never
};

struct ModeDef {
    void (*mpInit)(void);
    void (*mpExit)(void);
    SubmodeEntry* mpSubmodes;
    int32_t mNumSubmodes;
};
