// Names of the shot files in "var/shots" (the shots of high scores and shot
// records): "shot%09d.og" numbered by a time stamp; a second shot saved in
// the same second takes a suffix. The game and the records both name them.
#pragma once

#include <cstddef>
#include <cstdint>

#define GAME_SHOTS_DIR "var/shots/"
enum { GAME_SHOT_FILENAME_SIZE = 40 };

// "shot%09d.og".
void game_make_shot_filename(char* p_buffer, size_t size, int32_t number);
// A name of that form for the time that no file in "var/shots" holds yet:
// "shot%09d.og", else "shot%09d_%d.og" with the first free suffix. False
// when none could be found.
bool game_make_unique_shot_filename(char* p_buffer, size_t size, int32_t time_stamp);
// A name read from a list that stays inside "var/shots": one plain file
// name shorter than GAME_SHOT_FILENAME_SIZE, without "/", "\\", ".." or
// control characters.
bool game_shot_name_is_plain(const char* p_name);
