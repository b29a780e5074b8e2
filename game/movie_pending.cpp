// Placeholder until the movie player lands and replaces this file: no movie
// ever plays.
#include "game/movie.h"

void movie_startup(void) {}
void movie_start(const char* directory) { (void)directory; }
void movie_stop(void) {}
bool movie_is_playing(void) { return false; }
