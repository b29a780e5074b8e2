// Tutorial files: reading, the list and the drawing of a tutorial's texts.
#include "game/modes/tutorial.h"

#include <cstring>

#include "foundation/debug.h"
#include "foundation/debug_mem.h"
#include "foundation/intrusive_list.h"
#include "foundation/parser.h"
#include "foundation/parser_type.h"
#include "foundation/parser_var.h"
#include "game/pucks/game_cameras.h"
#include "game/ui/text_element.h"
#include "graphics/2d/fonts.h"

// Works inside its own parser scope: the types are registered and the file parsed after the push,
// and both walks finish before the pop. New records go in front of whatever the lists already
// hold. A null p_text_list skips the top-level texts, and the returned count covers tutorials
// only.
int32_t tutorial_list_load(TUTORIAL** p_tutorial_list, TextElement** p_text_list, const char* p_filename)
{
    ASSERT_OR_RETURN(p_tutorial_list != NULL, 0);
    ASSERT_OR_RETURN(p_filename != NULL, 0);
    parser_scope_push();
    puck_camera_register_types();
    game_timing_register_type();
    text_element_register();
    parser_type_register_list("TUTORIAL");
    parser_parse_file(p_filename);

    // The reader visits top-level variables newest first; pushing each in
    // front leaves both lists in file order.
    int32_t count = 0;
    for (ParserVar* p_var = parser_find_first_of_type("TUTORIAL"); p_var != nullptr;
         p_var = parser_find_next_of_type(p_var, "TUTORIAL")) {
        TUTORIAL* p_tutorial = MEM_NEW(TUTORIAL);
        // Running out of memory ends the walk quietly; the records read so far stay on the list
        // and are counted.
        if (p_tutorial == nullptr) break;
        tutorial_init(p_tutorial, p_var);
        tutorial_list_push(p_tutorial_list, p_tutorial);
        count++;
    }
    if (p_text_list != nullptr) {
        for (ParserVar* p_var = parser_find_first_of_type("TEXT_ELEMENT"); p_var != nullptr;
             p_var = parser_find_next_of_type(p_var, "TEXT_ELEMENT")) {
            TextElement* p_text = text_element_alloc();
            if (p_text == nullptr) break;
            text_element_init(p_text, p_var);
            text_element_list_push(p_text_list, p_text);
        }
    }
    parser_scope_pop();
    return count;
}

// p_tut must not be on a list or own text elements yet, because the clearing below drops both
// pointers without freeing anything. Defaults go in before the file's values, so a missing member
// leaves something usable.
void tutorial_init(TUTORIAL* p_tut, ParserVar* p_init_var)
{
    ASSERT(p_tut != NULL);
    ASSERT(p_init_var != NULL);
    if (p_tut == nullptr || p_init_var == nullptr) return;
    memset(p_tut, 0, sizeof *p_tut);
    // The member is tried as a path first and read as a plain string only when that fails.
    if (!parser_var_get_path(p_tut->ShotFilename, p_init_var, "ShotFilename"))
        parser_var_get_string(p_tut->ShotFilename, p_init_var, "ShotFilename");
    parser_var_get_string(p_tut->Text, p_init_var, "Text");
    parser_var_get_string(p_tut->Title, p_init_var, "Title");

    game_camera_default(&p_tut->SetupCamera, GAME_CAMERA_NORMAL);
    game_camera_default(&p_tut->ShotCamera, GAME_CAMERA_NORMAL);
    game_camera_default(&p_tut->PostShotCamera, GAME_CAMERA_DEFAULT_AFTER_SHOT);
    const struct { const char* mpName; PUCK_CAMERA* mpCamera; } cameras[3] = {
        { "SetupCamera", &p_tut->SetupCamera },
        { "ShotCamera", &p_tut->ShotCamera },
        { "PostShotCamera", &p_tut->PostShotCamera },
    };
    // A camera the file doesn't name keeps the default set above.
    for (const auto& camera : cameras) {
        ParserVar* p_camera = parser_var_find_member(p_init_var, "PUCK_CAMERA", camera.mpName);
        if (p_camera != nullptr) puck_camera_parse(camera.mpCamera, p_camera);
    }

    // Copied at the moment of reading, so later changes to g_game_timing don't reach tutorials
    // already loaded.
    p_tut->mTiming = g_game_timing;
    ParserVar* p_timing = parser_var_find_member_of_type(p_init_var, "GAME_TIMING");
    if (p_timing != nullptr) {
        game_timing_init(&p_tut->mTiming, p_timing);
        parser_var_report_unused(p_timing);
    }

    // Members in file order; pushing each in front and reversing once keeps
    // that order for drawing.
    TextElement* p_reversed = nullptr;
    for (ParserVar* p_member = parser_var_get_members(p_init_var); p_member != nullptr; p_member = p_member->mpNext) {
        if (p_member->mpType == nullptr || strcmp(p_member->mpType->mName, "TEXT_ELEMENT") != 0) continue;
        // Marked by hand because this loop finds the member by walking the list; it has to happen
        // before the report on unused members at the end.
        parser_var_set_used(p_member);
        TextElement* p_text = text_element_alloc();
        if (p_text == nullptr) break;
        text_element_init(p_text, p_member);
        text_element_list_push(&p_reversed, p_text);
    }
    // Members A, B, C stand as C, B, A on p_reversed; popping C first and pushing each in front
    // gives A, B, C again.
    while (TextElement* p_text = text_element_list_pop(&p_reversed))
        text_element_list_push(&p_tut->mpTextElements, p_text);
    parser_var_report_unused(p_init_var);
}

void tutorial_list_push(TUTORIAL** p_head, TUTORIAL* p_tutorial)
{
    ASSERT_OR_RETURN(p_head != NULL);
    ASSERT_OR_RETURN(p_tutorial != NULL);
    intrusive_list_push(p_head, p_tutorial);
}

TUTORIAL* tutorial_list_pop(TUTORIAL** p_head)
{
    ASSERT_OR_RETURN(p_head != NULL, nullptr);
    return intrusive_list_pop(p_head);
}

// Each record is unlinked before it is freed, so the walk never reads a link from freed memory.
// Its text elements go first, since the record holds the pointer to them.
void tutorial_list_free(TUTORIAL** p_head)
{
    ASSERT_OR_RETURN(p_head != NULL);
    while (TUTORIAL* p_tutorial = tutorial_list_pop(p_head)) {
        text_element_list_free(&p_tutorial->mpTextElements);
        MEM_FREE(p_tutorial);
    }
}

// Builds a fresh context for each call, so no font setting carries over from one text to the next.
static void tutorial_print(int font, float y, const char* p_text)
{
    TextContext ctx;
    font_context_clear(&ctx);
    font_set_font(&ctx, font);
    font_set_alignment(&ctx, FONT_ALIGN_CENTER);
    font_set_color(&ctx, 0xFFFFFFFFu);
    font_set_position(&ctx, 320.0f, y, 0.0f);
    font_print(&ctx, p_text);
}

// Title and Text are printed even when the file left them out; tutorial_init has cleared them, so
// they are then empty strings.
void tutorial_draw(TUTORIAL* p_tutorial)
{
    ASSERT_OR_RETURN(p_tutorial != NULL);
    for (TextElement* p_text = p_tutorial->mpTextElements; p_text != nullptr; p_text = p_text->mpNext)
        text_element_draw(p_text);
    tutorial_print(FNT_KOZUKA24, 448.0f, p_tutorial->Title);
    tutorial_print(FNT_KOZUKA17, 417.0f, p_tutorial->Text);
}
