// The movie player: a movie directory's "play" script run by its own thread,
// with the directory's sound streamed beside it.
#pragma once

void movie_startup(void);
void movie_start(const char* directory);
void movie_stop(void);
bool movie_is_playing(void);
