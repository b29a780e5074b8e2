// Animations and animation players.
//
// An ANIM_INIT names one sequence of a shape by directory and file name, with
// a speed factor; the game-object initialiser turns it into an Animation,
// which knows its duration and whether it loops once it is bound to a model
// initialiser (graphics_model.h). An AnimPlayer is the clock a game object
// runs over its current animation: it advances, wraps or holds at the end,
// and says when the end was reached.
#pragma once

struct ParserVar;

enum {
    ANIM_PATH_SIZE = 260,
    ANIM_FILENAME_SIZE = 64
};

// The data-language record "ANIM_INIT" and the in-memory initialiser.
struct ANIM_INIT {
    char Path[ANIM_PATH_SIZE];          // directory of the sequence file, ending in a separator
    char Filename[ANIM_FILENAME_SIZE];  // the sequence file; also the sequence's name in the shape
    float SpeedMult;                    // factor on the playing speed
};

struct Animation {
    char Path[ANIM_PATH_SIZE];
    char Filename[ANIM_FILENAME_SIZE];
    float SpeedMult;
    float mDuration;  // seconds
    bool mbLoops;     // the sequence is cyclic
    bool mbLoaded;    // duration and loops come from a bound sequence
};

struct AnimPlayer {
    Animation* mpAnimation;  // not owned; may be none
    float mTime;             // seconds into the animation
    float mOverflow;         // seconds by which the last end was overrun
    bool mbHasEnded;         // the end was reached since the time was last set
    bool mbEndedThisStep;
    bool mbPaused;
    bool mbLoops;
};

// Registers the list types "ANIM" and "ANIM_INIT".
void anim_register_types(void);

ANIM_INIT* anim_initializer_new(void);
void anim_initializer_delete(ANIM_INIT* p_anim_init);
// Filename (default empty), Path (default: the directory of the ".og" file,
// when Filename is given), SpeedMult (default 1.0); then reports the members
// never read.
void anim_initializer_init(ANIM_INIT* p_anim_init, ParserVar* p_init_var);

Animation* animation_new(void);
void animation_delete(Animation* p_anim);
// Cleared, then Path, Filename and SpeedMult copied; duration 0, not
// looping, not loaded.
void animation_init_from_initializer(Animation* p_anim, const ANIM_INIT* p_anim_init);

void anim_player_init(AnimPlayer* p_player);
// Advances by dt (nothing without an animation or while paused; a negative
// dt is refused). Reaching the duration sets both end flags and the
// overflow; a looping player subtracts the duration once, another holds at
// duration - 0.001.
void anim_player_animate(AnimPlayer* p_player, float dt);
// Sets the time (t >= 0). A looping player wraps it into its duration; a
// non-looping one holds at duration - 0.001 with the overrun as overflow.
void anim_player_set_time(AnimPlayer* p_player, float time);
// Takes the animation (may be none) and its loops flag, then starts it at the
// player's overflow, so a new animation begins by as much as the previous
// one overran its end.
void anim_player_set_anim(AnimPlayer* p_player, Animation* p_anim);
// Replaces the animation only; time, overflow and flags stay.
void anim_player_switch_anim(AnimPlayer* p_player, Animation* p_anim);
void anim_player_set_loop(AnimPlayer* p_player, bool b_loops);
