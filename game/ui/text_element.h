// The TEXT_ELEMENT record of the data language: a FONT and a text, kept in
// singly linked lists owned by their users (the tutorial screens).
#pragma once

#include "graphics/2d/fonts.h"

struct ParserVar;

enum { TEXT_ELEMENT_TEXT_SIZE = 256 };

struct TextElement {
    TextContext mContext;               // from the element's FONT
    char mText[TEXT_ELEMENT_TEXT_SIZE]; // at most 255 characters
    TextElement* mpNext;
};

// Registers "FONT" and "TEXT_ELEMENT".
void text_element_register(void);
// A zeroed element from the memory manager (null when refused); freed by
// text_element_list_free or text_element_free.
TextElement* text_element_alloc(void);
void text_element_free(TextElement* p_text);
// Clears the element and reads its FONT member and its Text; reports the
// members nothing read.
void text_element_init(TextElement* p_text, ParserVar* p_init_var);
// Prints the text (as text, never as a format) and puts the pen back, so the
// element is drawn at the same place every frame.
void text_element_draw(TextElement* p_text);

// In front of the list: a file's elements end up newest first.
void text_element_list_push(TextElement** p_head, TextElement* p_text);
// The first element, unlinked; null when the list is empty.
TextElement* text_element_list_pop(TextElement** p_head);
// Frees every element; the head ends empty.
void text_element_list_free(TextElement** p_head);
