// STATE records: names, animation variations, looping, translation, next
// and sub-states, triggers.
#include "graphics/scene/object_state.h"

#include <cstring>

#include "foundation/debug.h"
#include "foundation/intrusive_list.h"
#include "foundation/debug_mem.h"
#include "foundation/lib_math.h"
#include "foundation/parser.h"
#include "graphics/2d/record_text.h"

// Reads STATE records into memory and answers questions about them: which state has a name, which
// animation variation to play. A state is created, filled by state_init, added to its kind's list
// and later popped and deleted. state_init clears the record, then reads names, animations,
// looping, translation and triggers in turn, leaving defaults where the text is silent. The state
// owns its animation sets and triggers, while the list it stands in belongs to the kind.
void state_register_types(void)
{
    anim_register_types();
    parser_type_register_list("STATE");
    parser_type_register_list("STATE_TRIGGER");
    parser_type_register_list("ANIM_SET");
}

// Zeroing covers the flags, counts and pointers. What follows sets the defaults that are not zero:
// both translation ends are points at the origin with w = 1, and the next-state transition has a
// standard time.
static void state_clear(STATE* p_state)
{
    memset(p_state, 0, sizeof *p_state);
    p_state->TranslationStartPos = Vec4{ 0.f, 0.f, 0.f, 1.f };
    p_state->TranslationEndPos = Vec4{ 0.f, 0.f, 0.f, 1.f };
    p_state->NextStateTransitionTime = STATE_DEFAULT_NEXT_TRANSITION_TIME;
}

STATE* state_new(void)
{
    STATE* p_state = MEM_NEW(STATE);
    if (p_state != nullptr) state_clear(p_state);
    return p_state;
}

static bool member_is(const ParserVar* p_member, const char* p_type_name, const char* p_name)
{
    // A null p_name accepts a member of the right type whatever it is called.
    return p_member->mpType != nullptr && strcmp(p_member->mpType->mName, p_type_name) == 0 &&
           (p_name == nullptr || strcmp(p_member->mName, p_name) == 0);
}

static void state_add_anim_set(STATE* p_state, ANIM_SET* p_anim_set)
{
    // Makes no range check: state_read_anim_sets tests the limit first, and state_read_direct_anim
    // starts from a count of 0 and adds at most one.
    p_state->mpAnimSets[p_state->mNumAnimVariations++] = p_anim_set;
}

// The ANIM_SET members, at most four; an ANIM_SET without an Anim has no
// animation to play and is left out.
static void state_read_anim_sets(STATE* p_state, ParserVar* p_init_var)
{
    for (ParserVar* p_member = parser_var_get_members(p_init_var); p_member != nullptr; p_member = p_member->mpNext) {
        if (!member_is(p_member, "ANIM_SET", nullptr)) continue;
        if (p_state->mNumAnimVariations >= STATE_MAX_ANIM_VARIATIONS) {
            debug_logf("exceeded maximum number of animation variations (%d)\n", (int)STATE_MAX_ANIM_VARIATIONS);
            // Marked as used so that a set already reported as one too many is not reported again
            // as unused.
            parser_var_set_used(p_member);
            continue;
        }
        ANIM_SET* p_anim_set = anim_set_new();
        if (p_anim_set == nullptr) continue;
        anim_set_init(p_anim_set, p_member);
        if (p_anim_set->mpAnimInit == nullptr) {
            parser_var_error(p_member, "ANIM_SET without an ANIM_INIT named Anim left out");
            // The set is not yet in the state, so it has to be freed here.
            anim_set_delete(p_anim_set);
            continue;
        }
        state_add_anim_set(p_state, p_anim_set);
    }
}

// Without ANIM_SETs: one variation from the ANIM_INIT named Anim (and its
// BlendAnim).
static void state_read_direct_anim(STATE* p_state, ParserVar* p_init_var)
{
    bool b_first = true;
    for (ParserVar* p_member = parser_var_get_members(p_init_var); p_member != nullptr; p_member = p_member->mpNext) {
        if (!member_is(p_member, "ANIM_INIT", "Anim")) continue;
        if (!b_first) {
            parser_var_error(p_member, "Multiple ANIM_INIT not allowed - wrap each with ANIM_SET instead");
            parser_var_set_used(p_member);
            continue;
        }
        // Cleared before anything is allocated, so a second Anim is refused even when the first
        // could not be built.
        b_first = false;
        ANIM_SET* p_anim_set = anim_set_new();
        if (p_anim_set == nullptr) continue;
        p_anim_set->mpAnimInit = anim_initializer_new();
        if (p_anim_set->mpAnimInit != nullptr) anim_initializer_init(p_anim_set->mpAnimInit, p_member);
        // BlendAnim is looked up beside Anim in the STATE itself, not inside the Anim record.
        ParserVar* p_blend = parser_var_find_member(p_init_var, "ANIM_INIT", "BlendAnim");
        if (p_blend != nullptr) {
            p_anim_set->mpBlendAnimInit = anim_initializer_new();
            if (p_anim_set->mpBlendAnimInit != nullptr) anim_initializer_init(p_anim_set->mpBlendAnimInit, p_blend);
        }
        if (p_anim_set->mpAnimInit == nullptr) {
            anim_set_delete(p_anim_set);
            continue;
        }
        state_add_anim_set(p_state, p_anim_set);
    }
}

static void state_read_triggers(STATE* p_state, ParserVar* p_init_var)
{
    for (ParserVar* p_member = parser_var_get_members(p_init_var); p_member != nullptr; p_member = p_member->mpNext) {
        if (!member_is(p_member, "STATE_TRIGGER", nullptr)) continue;
        STATE_TRIGGER* p_trigger = state_trigger_new();
        if (p_trigger == nullptr) continue;
        state_trigger_init(p_trigger, p_member);
        // Sorts by the trigger's kind: start and end triggers have lists of their own, and any
        // other value lands in the time list.
        STATE_TRIGGER** pp_list = p_trigger->Trigger == STATE_TRIGGER_STATE_START ? &p_state->mpStartTriggers
                                  : p_trigger->Trigger == STATE_TRIGGER_STATE_END ? &p_state->mpEndTriggers
                                                                                  : &p_state->mpTimeTriggers;
        state_trigger_list_add(pp_list, p_trigger);
    }
}

// Expects a state without animation sets or triggers, since the clear forgets those pointers and
// does not free them.
void state_init(STATE* p_state, ParserVar* p_init_var)
{
    ASSERT_OR_RETURN(p_state != NULL);
    ASSERT_OR_RETURN(p_init_var != NULL);
    // The link is saved over the clear so that a state already standing in a list does not cut off
    // those behind it.
    STATE* p_next = p_state->mpNext;
    state_clear(p_state);
    p_state->mpNext = p_next;
    parser_var_get_string(p_state->Name, p_init_var, "Name");
    p_state->mbSubStateGiven = parser_var_get_string(p_state->SubStateName, p_init_var, "SubStateName") != 0;
    p_state->mbNextStateGiven = parser_var_get_string(p_state->NextStateName, p_init_var, "NextStateName") != 0;
    // The transition time has a meaning only with a next state, so without one it is not read and
    // the default stays.
    if (p_state->mbNextStateGiven) {
        p_state->mbNextStateTransitionTimeGiven =
            parser_var_get_float(&p_state->NextStateTransitionTime, p_init_var, "NextStateTransitionTime") != 0;
    }

    char text[32] = "";
    if (parser_var_get_string(text, p_init_var, "NoCollisionUpdate")) {
        int value = record_text_bool(text);
        if (value < 0) parser_var_error(p_init_var, "NoCollisionUpdate in STATE requires 'true/false' value");
        // Text that is not a truth value is reported and counts as false.
        p_state->NoCollisionUpdate = value == 1;
    }

    state_read_anim_sets(p_state, p_init_var);
    // The direct form is tried when no set was kept, which includes the case where every ANIM_SET
    // was left out for lacking an Anim.
    if (p_state->mNumAnimVariations == 0) state_read_direct_anim(p_state, p_init_var);

    if (parser_var_get_string(text, p_init_var, "Loop")) {
        int value = record_text_bool(text);
        if (value < 0) debug_errorf("illegal Loop string: %s\n  expecting TRUE or FALSE\n", text);
        // Records that the text spoke about looping at all, so an explicit FALSE can be told from
        // silence. Illegal text also counts as given, with Loop false.
        p_state->mbLoopGiven = true;
        p_state->Loop = value == 1;
    }

    if (parser_var_get_float(&p_state->TranslationDuration, p_init_var, "TranslationDuration")) {
        if (parser_var_get_vector(&p_state->TranslationEndPos, p_init_var, "TranslationEndPos")) {
            // Translation needs both a duration and an end. A duration of 2 with TranslationEndPos
            // (0, 3, 0) and no start turns it on with the start left at the origin; a duration
            // alone leaves it off.
            p_state->mbTranslation = true;
        } else {
            debug_logf("state has TranslationDuration but no TranslationEndPos - will have no effect\n");
        }
        parser_var_get_vector(&p_state->TranslationStartPos, p_init_var, "TranslationStartPos");
    }

    state_read_triggers(p_state, p_init_var);
    // Comes last, after all the reads above have had their chance to claim members.
    parser_var_report_unused(p_init_var);
}

void state_list_add(STATE** pp_head, STATE* p_state)
{
    ASSERT_OR_RETURN(pp_head != NULL);
    ASSERT_OR_RETURN(p_state != NULL);
    // Adds in front, so the state read last is the first that state_find meets.
    intrusive_list_push(pp_head, p_state);
}

STATE* state_list_pop(STATE** pp_head)
{
    ASSERT_OR_RETURN(pp_head != NULL, nullptr);
    // state_delete relies on a popped state no longer being linked to the rest.
    return intrusive_list_pop(pp_head);
}

void state_delete(STATE* p_state)
{
    ASSERT_OR_RETURN(p_state != NULL);
    ASSERT(p_state->mpNext == NULL);
    if (p_state->mpNext != nullptr) return;  // still in a list: freeing it would break the list
    for (int i = 0; i < p_state->mNumAnimVariations; i++) {
        if (p_state->mpAnimSets[i] != nullptr) anim_set_delete(p_state->mpAnimSets[i]);
        p_state->mpAnimSets[i] = nullptr;
    }
    p_state->mNumAnimVariations = 0;
    // The three trigger lists are separate, and each trigger stands in just one of them, so none
    // is freed twice.
    state_trigger_list_delete(&p_state->mpStartTriggers);
    state_trigger_list_delete(&p_state->mpEndTriggers);
    state_trigger_list_delete(&p_state->mpTimeTriggers);
    MEM_FREE(p_state);
}

ANIM_SET* state_get_anim_set(STATE* p_state, int var_index)
{
    ASSERT_OR_RETURN(p_state != NULL, nullptr);
    ASSERT(p_state->mNumAnimVariations > 0);
    ASSERT(var_index < p_state->mNumAnimVariations);
    // The assertions speak up about a bad index and this test still returns null for it. With 3
    // variations, 0 to 2 are valid.
    if (var_index < 0 || var_index >= p_state->mNumAnimVariations) return nullptr;
    ANIM_SET* p_anim_set = p_state->mpAnimSets[var_index];
    ASSERT(p_anim_set != NULL);
    return p_anim_set;
}

int state_pick_variation(STATE* p_state)
{
    ASSERT_OR_RETURN(p_state != NULL, 0);
    ASSERT(p_state->mNumAnimVariations > 0);
    // A state without animations gives 0, for which state_get_anim_set then returns null, so
    // callers must be ready for that.
    if (p_state->mNumAnimVariations <= 0) return 0;
    // The remainder keeps the choice inside the array: with 3 variations it is 0, 1 or 2.
    int choice = (int)math_rand_mod((uint32_t)p_state->mNumAnimVariations);
    ASSERT(choice < p_state->mNumAnimVariations);
    return choice;
}

// Returns the first match from the front, so of two states with the same name the one added later
// wins. A null name or an empty list gives null.
STATE* state_find(STATE* p_list, const char* p_name)
{
    if (p_name == nullptr) return nullptr;
    for (STATE* p_state = p_list; p_state != nullptr; p_state = p_state->mpNext) {
        if (record_text_iequal(p_state->Name, p_name)) return p_state;
    }
    return nullptr;
}
