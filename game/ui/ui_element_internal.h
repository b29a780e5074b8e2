// Shared between the UI element files.
#pragma once

#include "game/ui/ui_element.h"

// Kind set; value (0, 0), (1, 1) or (1, 1, 1, 1); stopped (done); key 0.
void ui_track_reset(UiTrack* p_track, int kind);
// Reads the script into the element; false when it cannot be opened.
bool ui_element_read_script(UiElement* p_element, const char* p_script);
