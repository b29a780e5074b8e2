// The records of the screens: every screen of the game and of the service
// menu is a submode of a mode (the game's mode manager, game/app/mode.h, runs
// them). They live here, below both, so that the service menu can define its
// screens; a lower floor asks for a change of mode through the requests
// below, which the game fills in at start-up.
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

// Mode changes asked for by the floors below the game. Until the game
// installs its mode manager, a request does nothing.
struct ModeRequests {
    void (*mpModeChange)(ModeDef* p_mode);
    void (*mpSubmodeChange)(int32_t submode_index);
    void (*mpSubmodeNext)(void);
    void (*mpAttract)(void);  // back to the attract loop
};
void mode_requests_install(const ModeRequests* p_requests);

void mode_request_change(ModeDef* p_mode);
void mode_request_submode(int32_t submode_index);
void mode_request_submode_next(void);
void mode_request_attract(void);
