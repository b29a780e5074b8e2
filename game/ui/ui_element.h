// Animated UI elements: one picture whose position, scale and colour follow
// keyframe tracks read from a small text script under "data/UI/". Four
// visible states (1 entering, 2 shown, 3 leaving, 4 gone) each have their
// own picture, sound and tracks; 0 is off. An element moves from entering to
// shown and from leaving to gone by itself when the state's tracks end.
//
// Element positions use screen coordinates with y pointing down (0 at the
// top); drawing converts with 480 - y. Track times are seconds on the
// monotonic millisecond clock from start-up, so setting the wall clock never
// stalls or rewinds an animation. Main thread only.
#pragma once

#include <cstdint>

#include "devices/sound.h"

enum {
    UI_NUM_STATES = 5,
    UI_STATE_OFF = 0,
    UI_STATE_ENTERING = 1,
    UI_STATE_SHOWN = 2,
    UI_STATE_LEAVING = 3,
    UI_STATE_GONE = 4,
    UI_NUM_KEYS = 5,
    UI_PICTURE_SIZE = 128,
    UI_SOUND_NONE_FROM = 47,  // sound numbers from here on play nothing
};

enum UiTrackKind { UI_TRACK_POSITION = 0, UI_TRACK_SCALE = 1, UI_TRACK_COLOR = 2 };

struct UiKey {
    float mTime;      // seconds from the track's start
    float mValue[4];  // x, y (position, scale) or red, green, blue, alpha
};

struct UiTrack {
    int mKind;             // UiTrackKind
    float mValue[4];       // current value
    uint8_t mLoop;         // 1: the track repeats
    uint8_t mRunning;      // 1 while started for the current state
    uint8_t mDone;         // 1 once a non-repeating track reached its last key
    uint64_t mStartMsec;   // monotonic milliseconds when started
    float mElapsed;        // seconds into the track at the last evaluation
    int mCurrentKey;       // segment 0 to 3
    UiKey mKeys[UI_NUM_KEYS];
};

struct UiStateBlock {
    UiTrack mPosition;
    UiTrack mScale;
    UiTrack mColor;
    char mPicture[UI_PICTURE_SIZE];
    uint8_t mSound;      // row of the game's sound table; 47 or more: none
    uint8_t mSoundLoop;
};

struct UiElement {
    float mX, mY;
    float mXScale, mYScale;
    float mRed, mGreen, mBlue, mAlpha;
    float mAnchorX, mAnchorY;  // in picture pixels, (0, 0) the top-left corner
    SoundHandle mSound;        // the current state's sound; SOUND_HANDLE_NONE when none
    UiStateBlock mStates[UI_NUM_STATES];  // block 0 stays empty
    int mCurrentState;
    uint8_t mLoaded;
};

void ui_element_load(UiElement* p_element, float x, float y, float x_scale, float y_scale, float red, float green,
                     float blue, float alpha, const char* p_script, int initial_state, int reload, float anchor_x,
                     float anchor_y);
void ui_element_set_state(UiElement* p_element, int state, bool b_force);
void ui_element_update(UiElement* p_element);
void ui_element_draw(UiElement* p_element, bool b_additive, bool b_flip_x, bool b_flip_y);
void ui_element_set_position(UiElement* p_element, float x, float y);
void ui_element_set_color(UiElement* p_element, float red, float green, float blue, float alpha);
void ui_element_get_offset(const UiElement* p_element, float* p_x, float* p_y);
void ui_element_get_track_color(const UiElement* p_element, float* p_red, float* p_green, float* p_blue,
                                float* p_alpha);
// A picture at its texture size times the scale, top-left corner at (x, y)
// (y pointing down), opaque white.
void ui_element_draw_image(const char* p_file, float x, float y, float x_scale, float y_scale);

// Evaluates a track at the current time; returns its done flag.
bool ui_track_evaluate(UiTrack* p_track);

// The sound calls the elements make (the sound library unless replaced; null
// restores it). For tests.
struct UiElementSoundOps {
    SoundHandle (*mpPlay)(int sound_index, int loop, float volume);
    void (*mpStop)(SoundHandle handle);
};
void ui_element_set_sound_ops(const UiElementSoundOps* p_ops);
