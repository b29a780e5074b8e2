// The graphics library's started flag. Start-up raises it before the engine
// services start; shutdown clears it after they have stopped.
#pragma once

void lib_graphics_startup(void);
void lib_graphics_shutdown(void);
bool lib_graphics_is_started(void);
