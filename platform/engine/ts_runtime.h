// Shape-runtime globals: made at engine start-up (skinning scratch), freed at
// shutdown.
#pragma once

void ts_runtime_startup(void);
void ts_runtime_shutdown(void);
bool ts_runtime_is_started(void);
