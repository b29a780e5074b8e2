// GAME_OBJECT_INIT: a kind of game object with its graphics, shadow, states
// and child kinds.
#include <cstring>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/parser.h"
#include "graphics/scene/game_object.h"
#include "graphics/render/graphics_model.h"
#include "graphics/render/graphics_object.h"
#include "graphics/2d/record_text.h"
#include "graphics/scene/shadow_object.h"

// The kinds being read right now, outermost first: a GAME_OBJECT_CHILD that
// names one of them would make the kind its own ancestor.
static ParserVar* spKindsBeingBuilt[GAME_OBJECT_CHILD_DEPTH_MAX];
// Number of valid entries in spKindsBeingBuilt, used as a stack: game_object_initializer_init
// pushes on entry and pops on exit, so it is 0 when no kind is being read.
static int sNumKindsBeingBuilt = 0;

void game_object_register_types(void)
{
    graphics_object_register_types();
    shadow_register_types();
    state_register_types();
    parser_type_register_list("GAME_OBJECT_INIT");
    parser_type_register_list("GAME_OBJECT");
    parser_type_register_list("GAME_OBJECT_CHILD");
}

GAME_OBJECT_INIT* game_object_initializer_new(void)
{
    GAME_OBJECT_INIT* p_gob_init = MEM_NEW(GAME_OBJECT_INIT);
    return p_gob_init;
}

static bool member_is(const ParserVar* p_member, const char* p_type_name)
{
    // A member may have no type, so that is tested before its name is read.
    return p_member->mpType != nullptr && strcmp(p_member->mpType->mName, p_type_name) == 0;
}

// Compares pointers, so the caller must pass the defining variable, which is what gets pushed; an
// alias would not match.
static bool kind_is_being_built(ParserVar* p_defining)
{
    for (int i = 0; i < sNumKindsBeingBuilt; i++) {
        if (spKindsBeingBuilt[i] == p_defining) return true;
    }
    return false;
}

// Every variation's ANIM_INITs become Animations bound to every level of
// detail of the kind's graphics.
static void game_object_initializer_bind_state(GAME_OBJECT_INIT* p_gob_init, STATE* p_state)
{
    GRAPHICS_OBJECT_INIT* p_grob_init = p_gob_init->mpGraphicsInit;
    // Without models there is nothing to bind to, and the ANIM_INITs then stay in their sets as
    // they were read.
    if (p_state->mNumAnimVariations <= 0 || p_grob_init == nullptr || p_grob_init->mpModelInits == nullptr) return;
    for (int v = 0; v < p_state->mNumAnimVariations; v++) {
        ANIM_SET* p_anim_set = p_state->mpAnimSets[v];
        // The two arrays pair up the main animation (k = 0) and the blend animation (k = 1), so
        // both go through the same steps.
        ANIM_INIT** pp_inits[2] = { &p_anim_set->mpAnimInit, &p_anim_set->mpBlendAnimInit };
        Animation** pp_anims[2] = { &p_anim_set->mpAnim, &p_anim_set->mpBlendAnim };
        for (int k = 0; k < 2; k++) {
            if (*pp_inits[k] == nullptr) continue;
            Animation* p_anim = animation_new();
            // On a failed allocation the ANIM_INIT is kept and the animation pointer is not
            // touched.
            if (p_anim == nullptr) continue;
            animation_init_from_initializer(p_anim, *pp_inits[k]);
            for (GraphicsModelInitEntry* p_entry = p_grob_init->mpModelInits; p_entry != nullptr;
                 p_entry = p_entry->mpNext) {
                // One Animation serves all the levels of detail, so it is bound to each model in
                // turn instead of being made once per model.
                graphics_model_initializer_bind_anim(p_entry->mpModelInit, p_anim);
            }
            *pp_anims[k] = p_anim;
            // The description has done its work once the Animation is built and bound. Its pointer
            // is cleared next so that the set does not keep hold of freed memory.
            anim_initializer_delete(*pp_inits[k]);
            *pp_inits[k] = nullptr;
        }
    }
}

// A GAME_OBJECT_CHILD: its kind from the table, or built now.
static void game_object_initializer_add_child(GAME_OBJECT_INIT* p_gob_init, ParserVar* p_child_var)
{
    ParserVar* p_kind_var = parser_var_find_member_of_type(p_child_var, "GAME_OBJECT_INIT");
    if (p_kind_var == nullptr) {
        parser_var_error(p_child_var, "GAME_OBJECT_CHILD without a GAME_OBJECT_INIT left out");
        return;
    }
    // A kind is filed only after it has been read completely, so one that is still being read is
    // not found here and reaches the ancestor check below.
    GAME_OBJECT_INIT* p_child = game_object_initializer_table_find(p_kind_var);
    if (p_child == nullptr) {
        ParserVar* p_defining = record_var_defining(p_kind_var);
        // If A has a child B and B has a child A, the stack holds A, B when A comes up again. That
        // inner child is left out, and both kinds are still completed.
        if (kind_is_being_built(p_defining)) {
            parser_var_error(p_child_var, "GAME_OBJECT_CHILD: kind %s contains itself, child left out",
                             p_defining->mName);
            return;
        }
        // Stops before a kind would be read without room on the stack, as the ancestor check could
        // not see such a kind.
        if (sNumKindsBeingBuilt >= GAME_OBJECT_CHILD_DEPTH_MAX) {
            parser_var_error(p_child_var, "GAME_OBJECT_CHILD: kinds nested deeper than %d, child left out",
                             (int)GAME_OBJECT_CHILD_DEPTH_MAX);
            return;
        }
        p_child = game_object_initializer_build(p_defining);
        if (p_child == nullptr) return;
    }
    int32_t bone = 0;
    if (parser_var_get_int(&bone, p_child_var, "ParentBoneIndex")) {
        p_child->ParentBoneIndex = bone;
        p_child->mbParentBoneIndexGiven = true;
    }
    parser_var_report_unused(p_child_var);
    // The entry only points at the child kind; the table remains its owner.
    GameObjectInitEntry* p_entry = game_object_init_entry_new(p_child);
    if (p_entry != nullptr) game_object_init_entry_list_add(&p_gob_init->mpChildren, p_entry);
}

// Shared by re-reading and deletion. States are popped one at a time because state_delete refuses
// a state that is still linked. Child entries go but the kinds they name stay, and all pointers
// end up null, so a second call does nothing.
static void game_object_initializer_free_parts(GAME_OBJECT_INIT* p_gob_init)
{
    while (p_gob_init->mpStates != nullptr) state_delete(state_list_pop(&p_gob_init->mpStates));
    game_object_init_entry_list_delete(&p_gob_init->mpChildren);
    if (p_gob_init->mpShadowInit != nullptr) shadow_object_initializer_delete(p_gob_init->mpShadowInit);
    p_gob_init->mpShadowInit = nullptr;
    if (p_gob_init->mpGraphicsInit != nullptr) graphics_object_initializer_delete(p_gob_init->mpGraphicsInit);
    p_gob_init->mpGraphicsInit = nullptr;
}

void game_object_initializer_init(GAME_OBJECT_INIT* p_gob_init, ParserVar* p_init_var)
{
    ASSERT_OR_RETURN(p_gob_init != NULL);
    ASSERT_OR_RETURN(p_init_var != NULL);
    game_object_initializer_free_parts(p_gob_init);
    // The count belongs to the objects built on the kind and not to the text being read, so it is
    // carried over the clear.
    int ref_count = p_gob_init->mRefCount;
    memset(p_gob_init, 0, sizeof *p_gob_init);
    p_gob_init->mRefCount = ref_count;

    ParserVar* p_defining = record_var_defining(p_init_var);
    // Remembered so that the pop at the end matches: a kind that found the stack full must not
    // remove someone else's entry.
    bool b_pushed = sNumKindsBeingBuilt < GAME_OBJECT_CHILD_DEPTH_MAX;
    if (b_pushed) spKindsBeingBuilt[sNumKindsBeingBuilt++] = p_defining;

    // The defining variable's name is the default, so a kind reached through an alias still
    // carries its real name unless "Name" says otherwise.
    record_text_copy(p_gob_init->Name, p_defining->mName, "GAME_OBJECT_INIT Name");
    parser_var_get_string(p_gob_init->Name, p_init_var, "Name");
    p_init_var->mUsed = true;

    // Graphics are read before the member loop because binding a state's animations needs the
    // model list to exist.
    ParserVar* p_graphics = parser_var_find_member_of_type(p_init_var, "GRAPHICS_OBJECT_INIT");
    if (p_graphics != nullptr) {
        p_gob_init->mpGraphicsInit = graphics_object_initializer_new();
        if (p_gob_init->mpGraphicsInit != nullptr) graphics_object_initializer_init(p_gob_init->mpGraphicsInit, p_graphics);
    }
    ParserVar* p_shadow = parser_var_find_member_of_type(p_init_var, "SHADOW_OBJECT");
    if (p_shadow != nullptr) {
        p_gob_init->mpShadowInit = shadow_object_initializer_new();
        if (p_gob_init->mpShadowInit != nullptr) shadow_object_initializer_init(p_gob_init->mpShadowInit, p_shadow);
    }
    // States and children are taken in one pass, each added in front, so the last one read stands
    // first in its list.
    for (ParserVar* p_member = parser_var_get_members(p_init_var); p_member != nullptr; p_member = p_member->mpNext) {
        if (member_is(p_member, "STATE")) {
            STATE* p_state = state_new();
            if (p_state == nullptr) continue;
            state_init(p_state, p_member);
            state_list_add(&p_gob_init->mpStates, p_state);
            // Follows state_init, which fills the animation sets that are bound here.
            game_object_initializer_bind_state(p_gob_init, p_state);
        } else if (member_is(p_member, "GAME_OBJECT_CHILD")) {
            game_object_initializer_add_child(p_gob_init, p_member);
        }
    }

    char text[32] = "";
    if (parser_var_get_string(text, p_init_var, "LitByTerrain")) {
        // A negative value marks text that is neither true nor false; it is reported and
        // LitByTerrain stays false, since only 1 sets it.
        int value = record_text_bool(text);
        if (value < 0) {
            debug_printf("illegal LitByTerrain string: %s\n", text);
            ERROR_REPORT("game_object_initializer_init: invalid LitByTerrain argument");
        }
        p_gob_init->LitByTerrain = value == 1;
    }
    parser_var_report_unused(p_init_var);
    // No path returns between the push and here, so the stack is level again for the kind that
    // asked for this one.
    if (b_pushed) sNumKindsBeingBuilt--;
}

// Does not take the kind out of a table: the caller must have dropped that entry or be about to.
// The count must be 0, since objects share the kind's states.
void game_object_initializer_delete(GAME_OBJECT_INIT* p_gob_init)
{
    ASSERT_OR_RETURN(p_gob_init != NULL);
    ASSERT(p_gob_init->mRefCount == 0);
    game_object_initializer_free_parts(p_gob_init);
    MEM_FREE(p_gob_init);
}

GAME_OBJECT_INIT* game_object_initializer_build(ParserVar* p_init_var)
{
    ASSERT_OR_RETURN(p_init_var != NULL, nullptr);
    GAME_OBJECT_INIT* p_gob_init = game_object_initializer_new();
    if (p_gob_init == nullptr) return nullptr;
    game_object_initializer_init(p_gob_init, p_init_var);
    // Filing comes after reading, which the check for kinds containing themselves depends on.
    // Without a current table the kind is still returned, and the caller then has the only pointer
    // to it.
    game_object_initializer_table_add(p_gob_init, p_init_var);
    return p_gob_init;
}

GAME_OBJECT_INIT* game_object_initializer_load(const char* p_file_name)
{
    ASSERT_OR_RETURN(p_file_name != NULL, nullptr);
    parser_scope_push();
    // Registered after the push and before parsing, so the new scope knows the record types when
    // the file is read.
    game_object_register_types();
    parser_parse_file(p_file_name);
    // The scope's variables stand newest first: the last match is the file's first.
    ParserVar* p_first = nullptr;
    for (ParserVar* p_var = parser_scope_current()->mpVars; p_var != nullptr; p_var = p_var->mpNext) {
        if (member_is(p_var, "GAME_OBJECT_INIT")) p_first = p_var;
    }
    // Building reads the parsed variables, so it has to finish before their scope is popped.
    GAME_OBJECT_INIT* p_gob_init = p_first != nullptr ? game_object_initializer_build(p_first) : nullptr;
    parser_scope_pop();
    return p_gob_init;
}
