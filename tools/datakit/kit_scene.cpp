// The data kit's scene records.
#include "tools/datakit/kit_scene.h"

#include "sim/sim_table.h"
#include "tools/datakit/kit_og.h"

// Builds nested scene records with the kit_og helpers. A caller makes a game object, steps into
// its GAME_OBJECT_INIT with kit_scene_kind, and hangs graphics, shadow and states on that.
// kit_scene_kind and kit_scene_graphics_orient find their target as the first member of a record,
// so the order in which members are added matters. A null record passes through: the calls that
// build on it add nothing.
static const char* const sKitRulesWords[KIT_NUM_RULES] = { "lucky", "bumper", "pyramid", "pro", "beginner" };

const char* kit_rules_word(int rules)
{
    // The table above must keep the order of the RULES_* indices. An index outside 0 to 4 gives an
    // empty word, not null.
    return (rules >= 0 && rules < KIT_NUM_RULES) ? sKitRulesWords[rules] : "";
}

ParserVar* kit_scene_object(ParserVar* p_scene, const char* p_name, float x, float y, float z, float rx, float ry,
                            float rz)
{
    ParserVar* p_object = kit_og_child(p_scene, "GAME_OBJECT", p_name);
    // Must stay the first member added, ahead of Name and Pos: kit_scene_kind returns whatever
    // heads the list.
    kit_og_child(p_object, "GAME_OBJECT_INIT", p_name);
    kit_og_string(p_object, "Name", p_name);
    kit_og_vector(p_object, "Pos", x, y, z);
    // Rot is left out only when all three angles are zero; a turn of 90 about y alone writes 0,
    // 90, 0.
    if (rx != 0.f || ry != 0.f || rz != 0.f) kit_og_vector(p_object, "Rot", rx, ry, rz);
    return p_object;
}

ParserVar* kit_scene_kind(ParserVar* p_game_object)
{
    return p_game_object != nullptr ? p_game_object->mpList : nullptr;
}

static void kit_scene_model(ParserVar* p_graphics, const char* p_path, const char* p_file)
{
    ParserVar* p_model = kit_og_child(p_graphics, "GRAPHICS_MODEL_INIT", "Model");
    kit_og_string(p_model, "Path", p_path);
    kit_og_string(p_model, "Filename", p_file);
}

ParserVar* kit_scene_graphics(ParserVar* p_kind, const char* p_path, const char* p_file, const char* const* p_flags)
{
    ParserVar* p_graphics = kit_og_child(p_kind, "GRAPHICS_OBJECT_INIT", "Graphics");
    // The model goes in before the flags so that it heads the member list, where
    // kit_scene_graphics_orient looks for it.
    kit_scene_model(p_graphics, p_path, p_file);
    for (int i = 0; p_flags != nullptr && p_flags[i] != nullptr; i++) kit_og_string(p_graphics, "RenderFlag", p_flags[i]);
    return p_graphics;
}

void kit_scene_graphics_orient(ParserVar* p_graphics, const char* p_orient)
{
    // Levels added later by kit_scene_graphics_lod follow the first model, so they never receive
    // this OrientType.
    ParserVar* p_model = p_graphics != nullptr ? p_graphics->mpList : nullptr;
    kit_og_string(p_model, "OrientType", p_orient);
}

void kit_scene_graphics_lod(ParserVar* p_graphics, const char* p_path, const char* p_file)
{
    kit_scene_model(p_graphics, p_path, p_file);
}

ParserVar* kit_scene_shadow(ParserVar* p_kind, const char* p_path, const char* p_file, bool b_extents, float front,
                            float back, float left, float right, float height)
{
    ParserVar* p_shadow = kit_og_child(p_kind, "SHADOW_OBJECT", "Shadow");
    ParserVar* p_lod = kit_og_child(p_shadow, "SHADOW_OBJECT_LOD", "Level");
    kit_og_string(p_lod, "TextureFilename", p_file);
    kit_og_string(p_lod, "TexturePath", p_path);
    // Without extents the five numbers passed in are ignored and none of them reaches the record.
    if (b_extents) {
        kit_og_float(p_lod, "Front", front);
        kit_og_float(p_lod, "Back", back);
        kit_og_float(p_lod, "Left", left);
        kit_og_float(p_lod, "Right", right);
        kit_og_float(p_lod, "HeightOffset", height);
    }
    return p_lod;
}

void kit_scene_shadow_hole(ParserVar* p_lod, float front, float back, float left, float right)
{
    kit_og_float(p_lod, "HoleFront", front);
    kit_og_float(p_lod, "HoleBack", back);
    kit_og_float(p_lod, "HoleLeft", left);
    kit_og_float(p_lod, "HoleRight", right);
}

static void kit_scene_anim(ParserVar* p_parent, const char* p_path, const char* p_file, float speed)
{
    ParserVar* p_anim = kit_og_child(p_parent, "ANIM_INIT", "Anim");
    kit_og_string(p_anim, "Path", p_path);
    kit_og_string(p_anim, "Filename", p_file);
    // A factor of exactly 1 is left unwritten.
    if (speed != 1.f) kit_og_float(p_anim, "SpeedMult", speed);
}

ParserVar* kit_scene_state(ParserVar* p_kind, const char* p_name, const char* p_anim_path,
                           const char* const* p_anim_files, float speed, int loop, const char* p_next,
                           float next_time)
{
    ParserVar* p_state = kit_og_child(p_kind, "STATE", p_name);
    kit_og_string(p_state, "Name", p_name);
    int count = 0;
    while (p_anim_files != nullptr && p_anim_files[count] != nullptr) count++;
    // One file gives a bare Anim, while three files give three ANIM_SET records, each holding its
    // own Anim with the same path and speed. A null or empty list adds no animation, since the
    // loop then runs zero times.
    if (count == 1) {
        kit_scene_anim(p_state, p_anim_path, p_anim_files[0], speed);
    } else {
        for (int i = 0; i < count; i++) {
            ParserVar* p_set = kit_og_child(p_state, "ANIM_SET", "Variation");
            kit_scene_anim(p_set, p_anim_path, p_anim_files[i], speed);
        }
    }
    if (loop >= 0) kit_og_string(p_state, "Loop", loop ? "TRUE" : "FALSE");
    // The transition time is written only along with a next state; without one, next_time is
    // ignored.
    if (p_next != nullptr) {
        kit_og_string(p_state, "NextStateName", p_next);
        kit_og_float(p_state, "NextStateTransitionTime", next_time);
    }
    return p_state;
}
