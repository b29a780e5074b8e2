// The math library: start-up, the constant axes, scalar helpers, the
// quadratic solver of the puck collision tests and the game's one random
// generator (a linear congruential generator with a single 32-bit seed).
//
// The random seed is used from the main thread only and takes no lock. A user
// that needs a random value without disturbing the game's sequence saves the
// seed with math_get_seed, draws, and puts it back with math_set_seed.
#pragma once

#include <cstdint>

#include "foundation/mat4.h"
#include "foundation/vec4.h"

void lib_math_startup(void);
void lib_math_shutdown(void);
bool lib_math_is_started(void);

// The constant axes (1, 0, 0, 1), (0, 1, 0, 1), (0, 0, 1, 1).
const Vec4* math_axis_x(void);
const Vec4* math_axis_y(void);
const Vec4* math_axis_z(void);

// min when value < min, max when value > max, else value; asserts "min <= max".
float math_clamp(float value, float min, float max);
// a + (b - a)*t
float math_lerp(float a, float b, float t);
// square root for x > 0, else 0
float math_sqrt_safe(float x);
// Real roots of a*t^2 + b*t + c = 0 in the cancellation-free form; returns
// their count (0, 1 or 2). Only the outputs named by the count are written.
int   math_solve_quadratic(float* p_out1, float* p_out2, float a, float b, float c);

// Random generator: one step is seed = seed*1664525 + 1013904223 (mod 2^32).
// Every draw advances the seed by exactly one step.
enum : uint32_t {
    MATH_RAND_MULTIPLIER = 1664525u,
    MATH_RAND_INCREMENT  = 1013904223u
};
// Sets the seed, returns the previous value.
uint32_t math_set_seed(uint32_t new_seed);
uint32_t math_get_seed(void);
// One of 2^23 evenly spaced values in [0, 1): the low 23 bits of the new
// seed as the mantissa of a float in [1, 2), minus 1.
float    math_frand(void);
// The new seed modulo n; 0 when n is 0 (the seed still advances).
uint32_t math_rand_mod(uint32_t n);
