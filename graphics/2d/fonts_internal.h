// Shared between the font files: the metrics table that loading fills.
#pragma once

#include "graphics/2d/fonts.h"

extern FontMetrics gFontMetrics[FNT_NUM_FONTS];
// The metrics slot of a font (a zeroed slot outside the table).
FontMetrics* font_metrics_slot(int font_index);
// The installed definition of a font, or null.
const FontDef* font_def_of(int font_index);
