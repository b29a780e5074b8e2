// STATE_TRIGGER records: read and kept with their state.
#include <cstring>

#include "foundation/debug.h"
#include "foundation/intrusive_list.h"
#include "foundation/debug_mem.h"
#include "foundation/parser.h"
#include "graphics/2d/record_text.h"
#include "graphics/scene/object_state.h"

// Turns STATE_TRIGGER records into structs chained through mpNext, and frees such chains. The kind
// is found by searching this table, and the index of the match is itself the StateTriggerKind, so
// the names must stand in the order of the enum. A trigger is made, filled from its record and
// then pushed on a list, which is later deleted as a whole.
static const char* const sTriggerKindNames[] = { "ERROR", "STATE_START", "STATE_END", "STATE_TIME", "ANIM_TIME" };

int state_trigger_kind_from_name(const char* p_name)
{
    if (p_name == nullptr) return STATE_TRIGGER_ERROR;
    for (int kind = 0; kind < (int)(sizeof sTriggerKindNames / sizeof sTriggerKindNames[0]); kind++) {
        if (strcmp(p_name, sTriggerKindNames[kind]) == 0) return kind;
    }
    // An unknown name and the literal "ERROR" give the same 0, so state_trigger_init reports both
    // alike.
    return STATE_TRIGGER_ERROR;
}

STATE_TRIGGER* state_trigger_new(void)
{
    STATE_TRIGGER* p_trigger = MEM_NEW(STATE_TRIGGER);
    return p_trigger;
}

void state_trigger_init(STATE_TRIGGER* p_trigger, ParserVar* p_init_var)
{
    ASSERT_OR_RETURN(p_trigger != NULL);
    ASSERT_OR_RETURN(p_init_var != NULL);
    // The link is carried across the memset, so filling a trigger that is already in a list does
    // not cut off the rest.
    STATE_TRIGGER* p_next = p_trigger->mpNext;
    memset(p_trigger, 0, sizeof *p_trigger);
    p_trigger->mpNext = p_next;
    // Preset so that a record without a Trigger counts as STATE_TIME.
    char text[32] = "STATE_TIME";
    parser_var_get_string(text, p_init_var, "Trigger");
    p_trigger->Trigger = state_trigger_kind_from_name(text);
    if (p_trigger->Trigger == STATE_TRIGGER_ERROR) {
        parser_var_error(p_init_var, "STATE_TRIGGER: Unable to parse Trigger '%s'", text);
    }
    parser_var_get_float(&p_trigger->Time, p_init_var, "Time");
    if (parser_var_get_string(text, p_init_var, "Continuous")) {
        int value = record_text_bool(text);
        if (value < 0) parser_var_error(p_init_var, "Continuous in STATE_TRIGGER requires 'true/false' value");
        // Only 1 means true; a text that is no truth value is reported and leaves the flag false.
        p_trigger->Continuous = value == 1;
    }
    parser_var_report_unused(p_init_var);
}

void state_trigger_list_add(STATE_TRIGGER** pp_head, STATE_TRIGGER* p_trigger)
{
    ASSERT_OR_RETURN(pp_head != NULL);
    ASSERT_OR_RETURN(p_trigger != NULL);
    intrusive_list_push(pp_head, p_trigger);
}

void state_trigger_list_delete(STATE_TRIGGER** pp_head)
{
    ASSERT_OR_RETURN(pp_head != NULL);
    while (*pp_head != nullptr) {
        // The head moves on before the record is freed, because the link lies inside it. The list
        // ends with a null head.
        STATE_TRIGGER* p_trigger = *pp_head;
        *pp_head = p_trigger->mpNext;
        MEM_FREE(p_trigger);
    }
}
