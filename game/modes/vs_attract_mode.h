// The attract versus game: at the end of every pass of the attract loop two
// different computer opponents play a whole versus game on the table type
// the loop showed last, as a demonstration. Any of the skip buttons (SELECT
// without enough credit, CAMERA, COMM, MENU) ends it; it never charges.
#pragma once

#include <cstdint>

struct ModeDef;

extern ModeDef vs_attract_mode_def;
