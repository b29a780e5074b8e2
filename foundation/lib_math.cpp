/*
 * Provides float helpers, a quadratic solver and a pseudo-random generator. math_frand and
 * math_rand_mod both advance one shared 32-bit seed, so a call to one changes what the other
 * returns next, and a repeatable sequence needs the same seed and the same order of calls.
 * math_set_seed returns the seed it replaces, which lets a caller restore it later. The started
 * flag does not gate the helpers.
 */
#include "foundation/lib_math.h"

#include <cmath>
#include <cstring>

#include "foundation/debug.h"

static bool sbLibMathStarted = false;
static uint32_t sRandomSeed = 0;

static const Vec4 sAxisX = {1.0f, 0.0f, 0.0f, 1.0f};
static const Vec4 sAxisY = {0.0f, 1.0f, 0.0f, 1.0f};
static const Vec4 sAxisZ = {0.0f, 0.0f, 1.0f, 1.0f};

void lib_math_startup(void)
{
    debug_lib_startup_checks(sbLibMathStarted, "!sbLibMathStarted", "lib_math_startup\n",
                             DEBUG_FILE, __LINE__);
    sbLibMathStarted = true;
}

void lib_math_shutdown(void) { sbLibMathStarted = false; }
bool lib_math_is_started(void) { return sbLibMathStarted; }

const Vec4* math_axis_x(void) { return &sAxisX; }
const Vec4* math_axis_y(void) { return &sAxisY; }
const Vec4* math_axis_z(void) { return &sAxisZ; }

float math_clamp(float value, float min, float max)
{
    ASSERT(min <= max);
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

float math_lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

float math_sqrt_safe(float x)
{
    return x > 0.0f ? sqrtf(x) : 0.0f;
}

// The comparisons with 0 are exact. The two-root case uses
// q = -(b + sign(b)*sqrt(D))/2, roots q/a and c/q, which never subtracts two
// nearly equal numbers.
int math_solve_quadratic(float* p_out1, float* p_out2, float a, float b, float c)
{
    // The return value is the number of roots written; outputs beyond it are left untouched.
    if (a == 0.0f) {
        if (b == 0.0f) return 0;
        *p_out1 = -c / b;
        return 1;
    }
    if (b == 0.0f) {
        const float g = -c / a;
        if (g > 0.0f) {
            const float root = sqrtf(g);
            *p_out1 = root;
            *p_out2 = -root;
            return 2;
        }
        if (g == 0.0f) {
            *p_out1 = 0.0f;
            return 1;
        }
        return 0;  // g < 0 (or not a number)
    }
    if (c == 0.0f) {
        *p_out1 = 0.0f;
        *p_out2 = -b / a;
        return 2;
    }
    const float d = b * b - 4.0f * a * c;
    if (d == 0.0f) {
        *p_out1 = -b / (2.0f * a);
        return 1;
    }
    if (!(d > 0.0f)) return 0;  // d < 0 (or not a number)
    const float sign_b = b > 0.0f ? 1.0f : -1.0f;
    // b is not 0 here, so q is not 0 either and c / q is defined. With a = 1, b = -5 and c = 6, d
    // is 1, q is 3, and the roots are 3 and 2.
    const float q = -(b + sign_b * sqrtf(d)) / 2.0f;
    *p_out1 = q / a;
    *p_out2 = c / q;
    return 2;
}

static uint32_t math_rand_step(void)
{
    sRandomSeed = sRandomSeed * MATH_RAND_MULTIPLIER + MATH_RAND_INCREMENT;
    return sRandomSeed;
}

uint32_t math_set_seed(uint32_t new_seed)
{
    const uint32_t previous = sRandomSeed;
    sRandomSeed = new_seed;
    return previous;
}

uint32_t math_get_seed(void) { return sRandomSeed; }

float math_frand(void)
{
    // The low 23 bits become the fraction of a float in [1, 2), and taking 1 off gives [0, 1).
    // Fraction bits 0x400000 make 1.5, so 0.5 is returned.
    const uint32_t bits = 0x3F800000u | (math_rand_step() & 0x007FFFFFu);
    float value;
    memcpy(&value, &bits, sizeof value);
    return value - 1.0f;
}

uint32_t math_rand_mod(uint32_t n)
{
    // Steps before the zero test, so n of 0 still uses up one number of the sequence.
    const uint32_t seed = math_rand_step();
    if (n == 0) return 0;
    return seed % n;
}
