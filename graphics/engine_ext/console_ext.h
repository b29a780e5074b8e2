// Binds the engine console's warnings and errors to the debug library, so the
// engine's complaints reach the daily error log.
#pragma once

void console_ext_install(void);
