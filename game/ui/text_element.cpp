/*
 * Builds text elements from parsed data, prints them and keeps them in an intrusive list that the
 * caller holds by its head pointer. Init fills an element's text context and string, and must run
 * before draw, which passes both to the font code. Push and pop work on the link inside the
 * element itself, so an element can be in one list at a time.
 */
#include "game/ui/text_element.h"

#include <cstring>

#include "foundation/debug.h"
#include "foundation/intrusive_list.h"
#include "foundation/debug_mem.h"
#include "foundation/parser.h"
#include "game/ui/font_def.h"

void text_element_register(void)
{
    font_def_register();
    parser_type_register_list("TEXT_ELEMENT");
}

TextElement* text_element_alloc(void) { return MEM_NEW(TextElement); }

void text_element_free(TextElement* p_text) { MEM_FREE(p_text); }

void text_element_init(TextElement* p_text, ParserVar* p_init_var)
{
    ASSERT(p_text != NULL);
    ASSERT(p_init_var != NULL);
    if (p_text == nullptr) return;
    // Wipes mpNext as well, so initialising an element that is already in a list would cut off
    // everything behind it.
    memset(p_text, 0, sizeof *p_text);
    if (p_init_var == nullptr) return;
    ParserVar* p_font = parser_var_find_member_of_type(p_init_var, "FONT");
    if (p_font != nullptr) font_def_parse(&p_text->mContext, p_font);
    else parser_var_warning(p_init_var, "TEXT_ELEMENT requires FONT member");
    if (!parser_var_get_string(p_text->mText, p_init_var, "Text"))
        parser_var_warning(p_init_var, "TEXT_ELEMENT requires STRING Text member");
    // Must follow both reads, or FONT and Text would be reported as unread too.
    parser_var_report_unused(p_init_var);
}

void text_element_draw(TextElement* p_text)
{
    ASSERT_OR_RETURN(p_text != NULL);
    float x = p_text->mContext.mX, y = p_text->mContext.mY;
    font_print(&p_text->mContext, p_text->mText);
    p_text->mContext.mX = x;
    p_text->mContext.mY = y;
}

void text_element_list_push(TextElement** p_head, TextElement* p_text)
{
    ASSERT_OR_RETURN(p_head != NULL);
    ASSERT_OR_RETURN(p_text != NULL);
    intrusive_list_push(p_head, p_text);
}

TextElement* text_element_list_pop(TextElement** p_head)
{
    ASSERT_OR_RETURN(p_head != NULL, nullptr);
    return intrusive_list_pop(p_head);
}

// Pops each element before freeing it, so its link is read while the memory is still valid.
void text_element_list_free(TextElement** p_head)
{
    ASSERT_OR_RETURN(p_head != NULL);
    while (TextElement* p_text = text_element_list_pop(p_head)) text_element_free(p_text);
}
