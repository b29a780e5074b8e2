// Object state machines: the STATE records of a game object's kind, their
// animation variations (ANIM_SET), triggers (kept, no action), and the state
// block every game object runs: setting states by name with blends, the
// per-frame step with the straight-line translation, and the end-of-
// animation rule (NextStateName, else a fresh variation).
// Main thread only.
#pragma once

#include "foundation/vec4.h"
#include "graphics/anim/anim.h"

struct GameObject;
struct ParserVar;

enum {
    STATE_NAME_SIZE = 32,
    STATE_MAX_ANIM_VARIATIONS = 4
};

// Blends shorter than one frame start the new animation at once.
#define STATE_MIN_BLEND_TIME 0.016666668f
#define STATE_DEFAULT_NEXT_TRANSITION_TIME 0.45f

enum StateTriggerKind {
    STATE_TRIGGER_ERROR = 0,
    STATE_TRIGGER_STATE_START = 1,
    STATE_TRIGGER_STATE_END = 2,
    STATE_TRIGGER_STATE_TIME = 3,
    STATE_TRIGGER_ANIM_TIME = 4
};

struct STATE_TRIGGER {
    int Trigger;      // StateTriggerKind
    float Time;
    bool Continuous;
    STATE_TRIGGER* mpNext;
};

// One animation variation of a state.
struct ANIM_SET {
    ANIM_INIT* mpAnimInit;        // freed once the animation is made
    Animation* mpAnim;
    ANIM_INIT* mpBlendAnimInit;   // optional
    Animation* mpBlendAnim;
};

struct STATE {
    char Name[STATE_NAME_SIZE];
    char SubStateName[STATE_NAME_SIZE];   // given to the children instead of Name
    char NextStateName[STATE_NAME_SIZE];  // entered when the animation ends
    STATE_TRIGGER* mpStartTriggers;       // STATE_START
    STATE_TRIGGER* mpEndTriggers;         // STATE_END
    STATE_TRIGGER* mpTimeTriggers;        // the other kinds
    ANIM_SET* mpAnimSets[STATE_MAX_ANIM_VARIATIONS];
    int mNumAnimVariations;
    bool mbLoopGiven;
    bool Loop;                            // overrides the animation's own looping
    Vec4 TranslationStartPos;
    Vec4 TranslationEndPos;
    float TranslationDuration;            // seconds
    bool mbTranslation;                   // a TranslationEndPos came with a TranslationDuration
    float NextStateTransitionTime;        // blend into NextStateName, seconds
    bool mbNextStateTransitionTimeGiven;
    bool mbSubStateGiven;
    bool mbNextStateGiven;
    bool NoCollisionUpdate;               // kept with the state
    STATE* mpNext;
};

// The fields of a game object that its state machine drives.
struct GameObjectStateBlock {
    STATE* mpCurrentState;
    ANIM_SET* mpCurrentAnimSet;
    int mCurrentVariation;
    STATE* mpPreviousState;
    float mStateTime;          // seconds in the current state (unscaled)
    bool mbAnimDone;
    Vec4 mTranslationOffset;
    bool mbTranslating;
    float mBlendAnimFraction;  // weight of a set's BlendAnim: 0 in this system
    bool mbBlending;
    float mBlendTimeLeft;
    float mBlendFraction;
    float mBlendTime;
    AnimPlayer mAnimPlayer;
};

// "ANIM" and "ANIM_INIT", then "STATE", "STATE_TRIGGER" and "ANIM_SET".
void state_register_types(void);

STATE* state_new(void);
void state_init(STATE* p_state, ParserVar* p_init_var);
void state_list_add(STATE** pp_head, STATE* p_state);  // in front
STATE* state_list_pop(STATE** pp_head);
void state_delete(STATE* p_state);
ANIM_SET* state_get_anim_set(STATE* p_state, int var_index);
int state_pick_variation(STATE* p_state);
// The first state of the list whose Name equals the name in any letter case.
STATE* state_find(STATE* p_list, const char* p_name);

STATE_TRIGGER* state_trigger_new(void);
void state_trigger_init(STATE_TRIGGER* p_trigger, ParserVar* p_init_var);
void state_trigger_list_add(STATE_TRIGGER** pp_head, STATE_TRIGGER* p_trigger);
void state_trigger_list_delete(STATE_TRIGGER** pp_head);
// The kind whose name equals exactly ("ERROR", "STATE_START", "STATE_END",
// "STATE_TIME", "ANIM_TIME"); 0 when none.
int state_trigger_kind_from_name(const char* p_name);

ANIM_SET* anim_set_new(void);
// Reads the ANIM_INIT named "Anim" and the optional one named "BlendAnim".
void anim_set_init(ANIM_SET* p_anim_set, ParserVar* p_init_var);
void anim_set_delete(ANIM_SET* p_anim_set);

// Sets the state of that name (any letter case) with a blend of that many
// seconds; logs "GameObject: %s :unable to set state: %s\n" when neither the
// object nor a child took it and b_report is set. Returns success.
bool game_object_set_state(GameObject* p_gob, const char* p_state_name, float blend_time, bool b_report);
// True when the current state's Name equals the name exactly (letter case counts).
bool game_object_in_state(const GameObject* p_gob, const char* p_state_name);
// Enters the state (may be none: then only the children are given
// p_state_name). The children take the state's SubStateName, else its Name.
bool game_object_enter_state(GameObject* p_gob, STATE* p_state, const char* p_state_name, float blend_time,
                             bool b_restart);
// The per-frame step of the current state (the game-object step calls it).
void game_object_state_step(GameObject* p_gob, float dt);
