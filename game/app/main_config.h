// The cabinet's screen resolution and the version text.
#pragma once

#define GAME_VERSION_SIZE 33

void main_read_game_version(void);
void main_get_screen_size(int* p_width, int* p_height, int resolution_code);
// The resolution code chosen by the first character of the cabinet's res file.
int main_resolution_code_from_file(const char* file_name);
