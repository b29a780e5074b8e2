/*
 * Turns a parsed FONT record into a text context that is ready to print. font_def_parse clears the
 * context, then applies font, colour, alignment and position, and falls back to a default for what
 * the record leaves out. A position can be written in several ways; they are read in a fixed
 * order, and a later form overwrites an earlier one on the axes it sets. Nothing is kept between
 * calls, but the record type has to be registered before a file that uses it is parsed.
 */
#include "game/ui/font_def.h"

#include <cstdlib>
#include <strings.h>

#include "foundation/debug.h"
#include "foundation/parser.h"

enum { FONT_DEF_STRING_SIZE = 256 };

// Each row carries its own index, so the rows need not follow the order of the FNT values.
struct FontName {
    const char* mpName;
    int mIndex;
};

// Fonts 12 and 13 have no name and cannot be chosen in data files.
static const FontName sFontNames[] = {
    { "FIXEDSYS12", FNT_FIXEDSYS12 }, { "FIXEDSYS8", FNT_FIXEDSYS8 }, { "VERDANA14", FNT_VERDANA14 },
    { "ARIAL24", FNT_ARIAL24 },       { "ARIAL48", FNT_ARIAL48 },     { "CENTURY20", FNT_CENTURY20 },
    { "KOZUKA12", FNT_KOZUKA12 },     { "KOZUKA17", FNT_KOZUKA17 },   { "KOZUKA24", FNT_KOZUKA24 },
    { "KOZUKA28", FNT_KOZUKA28 },     { "KOZUKA57", FNT_KOZUKA57 },   { "CURRENCY", FNT_CURRENCY },
};

void font_def_register(void) { parser_type_register_list("FONT"); }

int font_index_from_name(const char* p_string)
{
    ASSERT(gFontCount == FNT_NUM_FONTS);
    ASSERT(p_string != NULL);
    if (p_string == nullptr) return 0;
    for (const FontName& entry : sFontNames) {
        if (strcasecmp(entry.mpName, p_string) == 0) return entry.mIndex;
    }
    // An unknown name gives the same 0 as a null one, so the caller cannot tell a misspelt font
    // from font 0.
    return 0;
}

// An INT member, then a FLOAT member of the same name (the later one wins).
static bool font_def_get_number(float* p_value, ParserVar* p_var, const char* p_name)
{
    // With INT 3 and FLOAT 3.5 under one name the result is 3.5. With neither, *p_value is left
    // alone and the result is false.
    bool b_found = false;
    int32_t int_value = 0;
    if (parser_var_get_int(&int_value, p_var, p_name)) {
        *p_value = (float)int_value;
        b_found = true;
    }
    float float_value = 0.0f;
    if (parser_var_get_float(&float_value, p_var, p_name)) {
        *p_value = float_value;
        b_found = true;
    }
    return b_found;
}

// The INT member of the first name, else of the second.
static bool font_def_get_int_either(float* p_value, ParserVar* p_var, const char* p_first, const char* p_second)
{
    int32_t value = 0;
    // The second name is tried only when the first is absent, so PosX 10 wins over FromLeft 20.
    if (parser_var_get_int(&value, p_var, p_first) || parser_var_get_int(&value, p_var, p_second)) {
        *p_value = (float)value;
        return true;
    }
    return false;
}

// Runs after the INT version on the same axis, so a FLOAT FromLeft replaces even an INT PosX.
static bool font_def_get_float_either(float* p_value, ParserVar* p_var, const char* p_first, const char* p_second)
{
    return parser_var_get_float(p_value, p_var, p_first) || parser_var_get_float(p_value, p_var, p_second);
}

void font_def_parse(TextContext* p_font, ParserVar* p_var)
{
    ASSERT(p_font != NULL);
    ASSERT(p_var != NULL);
    if (p_font == nullptr) return;
    // Clearing comes before the check of p_var, so a null record still leaves a cleared context.
    font_context_clear(p_font);
    if (p_var == nullptr) return;

    // One buffer serves Font, Color and Justify in turn, so each text has to be used before the
    // next read.
    char text[FONT_DEF_STRING_SIZE];
    int font_index = 0;
    if (parser_var_get_string(text, p_var, "Font")) font_index = font_index_from_name(text);
    else parser_var_warning(p_var, "FONT needs to specify STRING Font");
    font_set_font(p_font, font_index);

    uint32_t color = 0xFFFFFFFFu;
    // The text is read as hexadecimal. Text that does not start with a hex number gives 0, while a
    // missing Color gives 0xFFFFFFFF.
    if (parser_var_get_string(text, p_var, "Color")) color = (uint32_t)strtoul(text, nullptr, 16);
    font_set_color(p_font, color);

    if (parser_var_get_string(text, p_var, "Justify")) font_set_alignment(p_font, font_alignment_from_name(text));

    float x = 0.0f, y = 0.0f, z = 0.0f;
    bool b_x = false, b_y = false;
    Vec4 vector = { 0.0f, 0.0f, 0.0f, 1.0f };
    if (parser_var_get_vector(&vector, p_var, "Pos")) {
        x = vector.mX;
        y = vector.mY;
        z = vector.mZ;
        b_x = b_y = true;
    }
    // The call stands to the left of || so that it runs even when Pos has already set the axis.
    // The other way round, PosX could not override Pos.
    b_x = font_def_get_int_either(&x, p_var, "PosX", "FromLeft") || b_x;
    b_y = font_def_get_int_either(&y, p_var, "PosY", "FromBottom") || b_y;
    b_x = font_def_get_float_either(&x, p_var, "PosX", "FromLeft") || b_x;
    b_y = font_def_get_float_either(&y, p_var, "PosY", "FromBottom") || b_y;
    float value = 0.0f;
    if (font_def_get_number(&value, p_var, "FromRight")) {
        // The value is added to the right edge, so a distance inwards is negative: -20 gives x =
        // 620. FromTop works the same way, with -30 giving y = 450.
        x = value + 640.0f;
        b_x = true;
    }
    if (font_def_get_number(&value, p_var, "FromTop")) {
        y = value + 480.0f;
        b_y = true;
    }
    if (parser_var_get_vector(&vector, p_var, "FromCenter")) {
        x = vector.mX + 320.0f;
        y = vector.mY + 240.0f;
        z = vector.mZ;
        b_x = b_y = true;
    }
    if (font_def_get_number(&value, p_var, "FromCenterX")) {
        x = value + 320.0f;
        b_x = true;
    }
    if (font_def_get_number(&value, p_var, "FromCenterY")) {
        y = value + 240.0f;
        b_y = true;
    }
    // Only a warning: an axis that no member has set stays 0.
    if (!b_x || !b_y) parser_var_warning(p_var, "FONT should have a Pos");
    font_set_position(p_font, x, y, z);
}
