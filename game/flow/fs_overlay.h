// Full-screen overlay pictures shown behind the scene while a submode is current.
#pragma once

void fs_olay_set(const char* file_name);
void fs_olay_clear(void);
void fs_olay_draw(void);
// The file of the overlay now loaded; empty when none.
const char* fs_olay_get_file(void);
