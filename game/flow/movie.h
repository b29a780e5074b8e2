// The movie player: a movie directory's "play" script run by its own thread,
// with the directory's sound streamed beside it.
//
// The script is started directly ("./play" inside the directory, no shell),
// in a process group of its own; stopping a movie ends that group and
// nothing else, and only while this program's script runs.
#pragma once

#include <cstddef>

enum { MOVIE_DIR_SIZE = 256, MOVIE_AUDIO_LINE_MAX = 2048 };

// Clears the playing flag and starts the movie thread (once).
void movie_startup(void);
// Requests the movie of the directory; refused while one plays.
void movie_start(const char* directory);
// Ends the running movie, its script's process group and its music.
void movie_stop(void);
bool movie_is_playing(void);

// The sound file of a movie directory: "<dir>/<name>" where the first line
// of "<dir>/audio_file" is a plain file name (no "/", not "..") and that
// file exists, else "<dir>/audio.wav". A name that would reach outside the
// folder (absolute, or climbing with "..") is logged and not used.
void movie_pick_sound_file(const char* p_dir, char* p_out, size_t out_size);
