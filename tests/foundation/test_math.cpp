// Vector, matrix and scalar math and the random generator.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/debug.h"
#include "foundation/lib_math.h"
#include "foundation/mat4.h"
#include "foundation/vec4.h"
#include "tests/support/report_capture.h"

namespace {

// Checks the scalar, random, vector and matrix functions against hand-worked numbers, algebraic
// identities and independent double-precision calculations. Small helpers build inputs and compare
// results, either exactly, where rounding must match bit for bit or cannot occur, or within a
// tolerance, where two routes round differently. The random tests share one global seed, so they
// set it before drawing. The matrix tests rely on the row convention: a point is multiplied from
// the left, the axis rows are weighted by its components and the position row is added.
Vec4 v4(float x, float y, float z, float w = 1.0f) { return Vec4{x, y, z, w}; }

uint32_t float_bits(float f)
{
    // Copying the bytes reads the float's representation without breaking the aliasing rules.
    // Comparing bits also tells 0.0 from -0.0, which == treats as equal.
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Exact comparison, w included. It suits results that come from the same operations in the same
// order, or from values a float holds exactly.
void expect_vec_eq(const Vec4& a, const Vec4& b)
{
    EXPECT_EQ(a.mX, b.mX);
    EXPECT_EQ(a.mY, b.mY);
    EXPECT_EQ(a.mZ, b.mZ);
    EXPECT_EQ(a.mW, b.mW);
}

void expect_vec_near(const Vec4& a, const Vec4& b, float tolerance)
{
    EXPECT_NEAR(a.mX, b.mX, tolerance);
    EXPECT_NEAR(a.mY, b.mY, tolerance);
    EXPECT_NEAR(a.mZ, b.mZ, tolerance);
    EXPECT_NEAR(a.mW, b.mW, tolerance);
}

void expect_mat_eq(const Mat4& a, const Mat4& b)
{
    expect_vec_eq(a.mVx, b.mVx);
    expect_vec_eq(a.mVy, b.mVy);
    expect_vec_eq(a.mVz, b.mVz);
    expect_vec_eq(a.mPos, b.mPos);
}

void expect_mat_near(const Mat4& a, const Mat4& b, float tolerance)
{
    expect_vec_near(a.mVx, b.mVx, tolerance);
    expect_vec_near(a.mVy, b.mVy, tolerance);
    expect_vec_near(a.mVz, b.mVz, tolerance);
    expect_vec_near(a.mPos, b.mPos, tolerance);
}

// A rotation with translation built from the euler rows.
Mat4 rigid_sample()
{
    Mat4 m;
    // The identity fills the position row, which mat4_from_euler leaves alone. The result has
    // unit, mutually perpendicular axes with w 0, as mat4_inverse_rigid needs.
    mat4_identity(&m);
    Vec4 angles = v4(0.3f, 0.2f, 0.5f);
    mat4_from_euler(&m, &angles);
    m.mPos = v4(1.5f, -2.0f, 3.25f, 1.0f);
    return m;
}

// A general matrix with every entry distinct.
Mat4 general_sample(float base)
{
    Mat4 m;
    // Walks the matrix as 16 consecutive floats, so Mat4 must keep its four rows adjacent and
    // without padding. The entries rise from base to base + 3.075 at i = 15, which also fills the
    // w column with values other than 0 and 1, so a product that skipped that column would show.
    float* p = &m.mVx.mX;
    for (int i = 0; i < 16; i++) p[i] = base + 0.37f * (float)i - 0.011f * (float)(i * i);
    return m;
}

void ensure_debug_started()
{
    // The check allows this to be called when debug output is already running, whatever test ran
    // before.
    if (!lib_debug_is_started()) lib_debug_startup("var/console.log", nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------
// Library start-up

TEST(LibMath, StartupTwiceReportsFlagAndShutdownClearsIt)
{
    ensure_debug_started();
    // An earlier test may have left the library running, in which case the first startup below
    // would already report.
    if (lib_math_is_started()) lib_math_shutdown();
    ReportCapture capture;
    lib_math_startup();
    EXPECT_TRUE(lib_math_is_started());
    EXPECT_FALSE(capture.contains("!sbLibMathStarted"));
    // The second startup is reported and leaves the library started. Calls are not counted: the
    // single shutdown below is enough to clear the flag.
    lib_math_startup();
    EXPECT_TRUE(capture.contains("!sbLibMathStarted"));
    EXPECT_TRUE(lib_math_is_started());
    lib_math_shutdown();
    EXPECT_FALSE(lib_math_is_started());
}

TEST(LibMath, ConstantAxes)
{
    // The axis constants carry w 1, unlike the axis rows of an identity matrix, which carry 0.
    expect_vec_eq(*math_axis_x(), v4(1, 0, 0, 1));
    expect_vec_eq(*math_axis_y(), v4(0, 1, 0, 1));
    expect_vec_eq(*math_axis_z(), v4(0, 0, 1, 1));
}

// ---------------------------------------------------------------------------
// Random generator

struct SeedCase {
    uint32_t seed;
    uint32_t next[4];  // seed*1664525 + 1013904223, step by step
};

// Seed 0 shows the increment alone. Seed 0xFFFFFFFF acts as -1 in 32-bit arithmetic and gives
// 1013904223 - 1664525 = 1012239698, so it covers the wrap.
static const SeedCase kSeedCases[] = {
    {0u, {1013904223u, 1196435762u, 3519870697u, 2868466484u}},
    {1u, {1015568748u, 1586005467u, 2165703038u, 3027450565u}},
    {0xFFFFFFFFu, {1012239698u, 806866057u, 579071060u, 2709482403u}},
    {12345u, {87628868u, 71072467u, 2332836374u, 2726892157u}},
};

TEST(MathRandom, SequenceAfterSeed)
{
    for (const SeedCase& c : kSeedCases) {
        SCOPED_TRACE(c.seed);
        math_set_seed(c.seed);
        for (uint32_t expected : c.next) {
            // Read before the draw so that the step formula can be checked on its own, next to the
            // tabled value. The unsigned product wraps modulo 2^32, just as the generator's does.
            const uint32_t before = math_get_seed();
            // rand_mod(0) returns 0 and still advances by exactly one step.
            EXPECT_EQ(math_rand_mod(0), 0u);
            EXPECT_EQ(math_get_seed(), expected);
            EXPECT_EQ(before * 1664525u + 1013904223u, expected);
        }
    }
}

TEST(MathRandom, SetSeedReturnsPreviousSeed)
{
    math_set_seed(77u);
    EXPECT_EQ(math_set_seed(1234u), 77u);
    EXPECT_EQ(math_get_seed(), 1234u);
    // Save, draw, restore: the game's sequence is not disturbed.
    math_set_seed(0u);
    // The two draws between saving and restoring move the seed on. Getting 23 afterwards, which is
    // 1013904223 % 100, shows that the sequence restarts from seed 0.
    const uint32_t saved = math_get_seed();
    math_frand();
    math_rand_mod(10);
    math_set_seed(saved);
    EXPECT_EQ(math_rand_mod(100), 23u);
}

// The seed is advanced first and the remainder is taken from the new value, so seed 0 does not
// give 0. With n = 1 the result is 0 for any seed, and with n = 0xFFFFFFFF the new seed comes
// through unchanged.
TEST(MathRandom, RandModTakesTheNewSeedModuloN)
{
    struct Case { uint32_t seed, n, expected; };
    static const Case cases[] = {
        {0u, 100u, 23u},           // 1013904223 % 100
        {0u, 7u, 3u},
        {0u, 1u, 0u},
        {0u, 0xFFFFFFFFu, 1013904223u},
        {1u, 100u, 48u},           // 1015568748 % 100
        {0xFFFFFFFFu, 100u, 98u},  // 1012239698 % 100
        {12345u, 7u, 5u},          // 87628868 % 7
    };
    for (const Case& c : cases) {
        math_set_seed(c.seed);
        EXPECT_EQ(math_rand_mod(c.n), c.expected) << "seed " << c.seed << " n " << c.n;
    }
    math_set_seed(0u);
    EXPECT_EQ(math_rand_mod(100), 23u);
    EXPECT_EQ(math_get_seed(), 1013904223u);
    EXPECT_EQ(math_rand_mod(100), 62u);  // 1196435762 % 100
    // Read as a signed int, 3519870697 would be -775096599 and its remainder -99.
    EXPECT_EQ(math_rand_mod(100), 97u);  // 3519870697 % 100: all 32 bits, unsigned
}

TEST(MathRandom, FrandIsTheLow23BitsAsAFraction)
{
    struct Case { uint32_t seed; uint32_t low23; };
    static const Case cases[] = {
        {0u, 7271263u},  // 1013904223 & 0x7FFFFF
        {1u, 547180u},
        {0xFFFFFFFFu, 5606738u},
        {12345u, 3742788u},
    };
    for (const Case& c : cases) {
        math_set_seed(c.seed);
        const float f = math_frand();
        // Exact equality is justified: a float holds any 23-bit integer exactly, and dividing by
        // 8388608, which is 2^23, changes only the exponent.
        EXPECT_EQ(f, (float)c.low23 / 8388608.0f) << "seed " << c.seed;
    }
    math_set_seed(0u);
    EXPECT_NEAR(math_frand(), 0.86680f, 1e-5f);
}

TEST(MathRandom, FrandExtremesStayInsideZeroToOne)
{
    // A new seed with low 23 bits all zero gives 0; all ones gives 1 - 2^-23.
    // seed s such that s*1664525 + 1013904223 == target: s = (target - inc) * inv(mul).
    const uint32_t inverse = 4276115653u;  // 1664525 * 4276115653 == 1 (mod 2^32)
    // The seeds below are computed with this inverse, so a wrong constant would make the later
    // checks meaningless; the test stops here if it does not hold.
    ASSERT_EQ(1664525u * inverse, 1u);
    struct Case { uint32_t target; float expected; };
    static const Case cases[] = {
        {0x12800000u, 0.0f},
        {0x007FFFFFu, 1.0f - 1.0f / 8388608.0f},
        {0xFFFFFFFFu, 1.0f - 1.0f / 8388608.0f},
    };
    for (const Case& c : cases) {
        // Runs the generator step backwards to find the seed that leads to the target. The
        // subtraction wraps when the target is below the increment, as with 0x12800000, and modulo
        // 2^32 that is what is wanted. The targets 0x007FFFFF and 0xFFFFFFFF give the same
        // fraction because the upper 9 bits play no part.
        math_set_seed((c.target - 1013904223u) * inverse);
        EXPECT_EQ(math_frand(), c.expected);
        EXPECT_EQ(math_get_seed(), c.target);
    }
    math_set_seed(99u);
    for (int i = 0; i < 100000; i++) {
        const float f = math_frand();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
}

// ---------------------------------------------------------------------------
// Scalars

TEST(MathScalar, ClampLerpSqrtSafe)
{
    EXPECT_EQ(math_clamp(5.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(math_clamp(-5.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(math_clamp(0.25f, 0.0f, 1.0f), 0.25f);
    EXPECT_EQ(math_lerp(2.0f, 6.0f, 0.25f), 3.0f);
    EXPECT_EQ(math_lerp(2.0f, 6.0f, 1.0f), 6.0f);
    EXPECT_EQ(math_sqrt_safe(9.0f), 3.0f);
    EXPECT_EQ(math_sqrt_safe(0.0f), 0.0f);
    // A negative input gives 0 instead of the NaN that sqrtf would return.
    EXPECT_EQ(math_sqrt_safe(-4.0f), 0.0f);
}

TEST(MathScalar, ClampWithMinAboveMaxReports)
{
    ReportCapture capture;
    math_clamp(0.5f, 1.0f, 0.0f);
    EXPECT_TRUE(capture.contains("min <= max"));
    EXPECT_TRUE(capture.contains("Programmer assert!"));
}

// Holds the coefficients of a*x*x + b*x + c and the expected roots in the order the solver returns
// them. Roots beyond the count are filled with 0 and never compared.
struct QuadCase {
    float a, b, c;
    int count;
    float r1, r2;
};

// The order of the roots is part of the result and is not sorted. The row 1, -3, 2 gives 2 before
// 1, while 1, 5, 0 gives 0 before -5, so c = 0 does not follow the q/a, c/q order. The row of
// zeros, true for any x, counts as having no roots.
static const QuadCase kQuadCases[] = {
    {1, -3, 2, 2, 2, 1},     // q = 2: roots q/a, c/q
    {1, 2, 1, 1, -1, 0},     // D = 0
    {0, 2, -4, 1, 2, 0},     // linear
    {0, 0, 5, 0, 0, 0},      // no equation
    {0, 0, 0, 0, 0, 0},
    {1, 0, 1, 0, 0, 0},      // g < 0
    {2, 0, -8, 2, 2, -2},    // g > 0: +sqrt first
    {1, 0, 0, 1, 0, 0},      // g = 0
    {1, 5, 0, 2, 0, -5},     // c = 0
    {1, 1, 1, 0, 0, 0},      // D < 0
    {-2, 4, 6, 2, 3, -1},    // q = -(4 + 8)/2 = -6: q/a = 3, c/q = -1
};

TEST(MathQuadratic, CasesInOrder)
{
    // A marker that no row expects as a root. If it is still there after the call, the solver did
    // not touch that output.
    const float kUnwritten = 12345.0f;
    for (const QuadCase& c : kQuadCases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.c);
        float r1 = kUnwritten, r2 = kUnwritten;
        const int count = math_solve_quadratic(&r1, &r2, c.a, c.b, c.c);
        ASSERT_EQ(count, c.count);
        if (count >= 1) {
            EXPECT_EQ(r1, c.r1);
        } else {
            EXPECT_EQ(r1, kUnwritten);
        }
        if (count == 2) {
            EXPECT_EQ(r2, c.r2);
        } else {
            EXPECT_EQ(r2, kUnwritten);  // only the outputs named by the count are written
        }
    }
}

TEST(MathQuadratic, SmallRootKeepsItsPrecision)
{
    // Roots far apart: the textbook (-b + sqrt(D)) / 2a cancels to 0 in single
    // precision for the small root; the careful form keeps it.
    struct Case { float a, b, c; double big, small; };
    static const Case cases[] = {
        {1.0f, -1.0e6f, 1.0f, 1.0e6, 1.0e-6},
        {1.0f, 1.0e6f, 1.0f, -1.0e6, -1.0e-6},
        {2.0f, -4.0e5f, 0.5f, 2.0e5, 1.25e-6},
        {1.0f, -1.0e4f, 1.0f, 1.0e4, 1.0e-4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.b);
        float r1 = 0, r2 = 0;
        ASSERT_EQ(math_solve_quadratic(&r1, &r2, c.a, c.b, c.c), 2);
        // Tolerances scale with the root, since one absolute limit could not suit both 1e6 and
        // 1e-6. The large root must come first.
        EXPECT_NEAR(r1, c.big, std::fabs(c.big) * 1e-6);
        EXPECT_NEAR(r2, c.small, std::fabs(c.small) * 1e-5);
        // The textbook form loses the small root entirely.
        const float d = c.b * c.b - 4.0f * c.a * c.c;
        // The sign is chosen so that the two terms nearly cancel. With b = -1e6, floats near 1e12
        // lie 65536 apart, so taking 4 from b*b changes nothing, the root is exactly 1e6 and the
        // difference is 0. The careful form gets q = 1e6 without cancellation and then c/q = 1e-6.
        const float textbook = c.b < 0 ? (-c.b - sqrtf(d)) / (2.0f * c.a) : (-c.b + sqrtf(d)) / (2.0f * c.a);
        EXPECT_GT(std::fabs(textbook - c.small), std::fabs(c.small) * 0.01);
    }
}

TEST(MathQuadratic, RootsSolveTheEquation)
{
    math_set_seed(4242u);
    for (int i = 0; i < 2000; i++) {
        // Draws a from [-2, 2) and b and c from [-5, 5). Each draw has its own statement, which
        // fixes the order in which the seeded sequence is used and makes a failure repeatable.
        const float a = math_frand() * 4.0f - 2.0f;
        const float b = math_frand() * 10.0f - 5.0f;
        const float c = math_frand() * 10.0f - 5.0f;
        float r[2] = {0, 0};
        const int count = math_solve_quadratic(&r[0], &r[1], a, b, c);
        const double disc = (double)b * b - 4.0 * (double)a * c;
        // Only 0 and 2 are expected, so the test counts on its seeded draws giving neither a = 0
        // nor a discriminant of exactly zero.
        EXPECT_EQ(count, disc < 0 ? 0 : 2) << a << " " << b << " " << c;
        for (int k = 0; k < count; k++) {
            const double t = r[k];
            const double residual = a * t * t + b * t + c;
            // At a root the three terms cancel, so the leftover is measured against the sum of
            // their sizes. An absolute limit would be too strict for large roots and too loose for
            // small ones.
            const double scale = std::fabs(a * t * t) + std::fabs(b * t) + std::fabs(c);
            EXPECT_LE(std::fabs(residual), 1e-5 * scale) << a << " " << b << " " << c;
        }
    }
}

// ---------------------------------------------------------------------------
// Vectors

TEST(Vec4Ops, NormalizeTable)
{
    // The incoming w of 7 affects neither the length nor the result, whose w is 1. A zero vector
    // returns length 0 and keeps its zero components rather than dividing by zero.
    struct Case { Vec4 in; Vec4 out; float length; };
    static const Case cases[] = {
        {{0, 0, 0, 7}, {0, 0, 0, 1}, 0.0f},
        {{3, 0, 4, 7}, {0.6f, 0, 0.8f, 1}, 5.0f},
        {{0, -2, 0, 0}, {0, -1, 0, 1}, 2.0f},
    };
    for (const Case& c : cases) {
        Vec4 dst = v4(9, 9, 9, 9);
        EXPECT_EQ(norm3(&dst, &c.in), c.length);
        expect_vec_near(dst, c.out, 1e-7f);
        Vec4 self = c.in;  // null source: normalise in place
        EXPECT_EQ(norm3(&self, nullptr), c.length);
        expect_vec_eq(self, dst);
    }
}

TEST(Vec4Ops, ThreeComponentResultsHaveWOne)
{
    const Vec4 a = v4(1, 2, 3, 5);
    const Vec4 b = v4(4, -5, 6, 7);
    Vec4 d;
    // 4 - 10 + 18 = 12. The w values 5 and 7 would add 35 if they were counted.
    EXPECT_EQ(dot3(&a, &b), 12.0f);
    cross3(&d, &a, &b);
    expect_vec_eq(d, v4(27, 6, -13, 1));
    scale3(&d, &a, 2.0f);
    expect_vec_eq(d, v4(2, 4, 6, 1));
    sub3(&d, &a, &b);
    expect_vec_eq(d, v4(-3, 7, -3, 1));
    add3(&d, &a, &b);
    expect_vec_eq(d, v4(5, -3, 9, 1));
    mul3(&d, &a, &b);
    expect_vec_eq(d, v4(4, -10, 18, 1));
    // Starts with w 0 to show that add_scaled3 writes 1 there even though it updates the vector in
    // place.
    d = v4(1, 1, 1, 0);
    add_scaled3(&d, &a, 2.0f);
    expect_vec_eq(d, v4(3, 5, 7, 1));
    EXPECT_EQ(length_sq3(&a), 14.0f);
    EXPECT_EQ(length3(&a), sqrtf(14.0f));
    d = v4(8, 8, 8, 8);
    zero3(&d);
    expect_vec_eq(d, v4(0, 0, 0, 1));
    assign3(&d, &b);
    expect_vec_eq(d, v4(4, -5, 6, 1));
    const Vec4 p = v4(4, 6, 3, 0);
    const Vec4 q = v4(1, 2, 3, 0);
    EXPECT_EQ(dist3(&p, &q), 5.0f);
    lerp3(&d, &q, &p, 0.5f);
    expect_vec_eq(d, v4(2.5f, 4, 3, 1));
    const Vec4 up = v4(0, 1, 0, 0);
    // Removes the part of a along the normal: a dot up is 2, so (1, 2, 3) - 2 * (0, 1, 0) = (1, 0,
    // 3).
    project_plane3(&d, &a, &up);
    expect_vec_eq(d, v4(1, 0, 3, 1));
}

TEST(Vec4Ops, SetXyzKeepsWAndAcceptsNull)
{
    Vec4 d = v4(0, 0, 0, 0.5f);
    set_xyz3(&d, 1, 2, 3);
    expect_vec_eq(d, v4(1, 2, 3, 0.5f));
    set_xyz3(nullptr, 1, 2, 3);  // nothing happens
}

// These versions treat w like the other components, so 4 + 2 * 40 gives 84 and zero4 clears w,
// where zero3 sets it to 1.
TEST(Vec4Ops, FourComponentOps)
{
    const Vec4 a = v4(1, 2, 3, 4);
    const Vec4 b = v4(10, 20, 30, 40);
    Vec4 d;
    scale4(&d, &a, 0.5f);
    expect_vec_eq(d, v4(0.5f, 1, 1.5f, 2));
    d = a;
    add_scaled4(&d, &b, 2.0f);
    expect_vec_eq(d, v4(21, 42, 63, 84));
    add4(&d, &a, &b);
    expect_vec_eq(d, v4(11, 22, 33, 44));
    zero4(&d);
    expect_vec_eq(d, v4(0, 0, 0, 0));
    assign4(&d, &a);
    expect_vec_eq(d, a);
}

TEST(Vec4Ops, DestinationMayBeASource)
{
    const Vec4 a = v4(1, 2, 3);
    const Vec4 b = v4(-4, 0.5f, 6);
    Vec4 separate, alias;

    cross3(&separate, &a, &b);
    alias = a;
    // The cross product must finish reading before it writes. If x = 10.5 were stored over a.x
    // first, y would become 3 * -4 - 10.5 * 6 = -75 instead of -18.
    cross3(&alias, &alias, &b);
    expect_vec_eq(alias, separate);
    alias = b;
    cross3(&alias, &a, &alias);
    expect_vec_eq(alias, separate);

    // add_scaled with the addend being the destination itself: dst + dst*s.
    alias = a;
    add_scaled3(&alias, &alias, 2.0f);
    expect_vec_eq(alias, v4(3, 6, 9, 1));
    alias = a;
    // Here w is scaled too, 1 + 2 * 1 = 3, whereas add_scaled3 above sets it to 1.
    add_scaled4(&alias, &alias, 2.0f);
    expect_vec_eq(alias, v4(3, 6, 9, 3));

    const Vec4 n = v4(0, 0, 1, 0);
    project_plane3(&separate, &a, &n);
    alias = n;
    // The destination is the plane normal, which is still needed for y and z after x has been
    // worked out.
    project_plane3(&alias, &a, &alias);
    expect_vec_eq(alias, separate);
}

TEST(Vec4Ops, OperationOrderAndNoFusedMultiplyAdd)
{
    // Sums run left to right: (1 + 1e8) - 1e8 == 0, not 1.
    const Vec4 a = v4(1.0f, 1.0e8f, -1.0e8f);
    const Vec4 ones = v4(1, 1, 1);
    EXPECT_EQ(dot3(&a, &ones), 0.0f);

    // (1 + 2^-12)^2 rounds to 1 + 2^-11 when the product is rounded before the
    // subtraction; a fused multiply-add would leave 2^-24.
    const float e12 = 1.0f + 1.0f / 4096.0f;
    const float e11 = 1.0f + 1.0f / 2048.0f;
    // The inputs are picked so that x is e12 * e12 - e11 * 1. The exact square has an extra 2^-24,
    // half the float spacing just above 1, and the tie rounds to even and drops it. Building the
    // math code with fused or reordered arithmetic would break these checks.
    const Vec4 u = v4(0.0f, e12, e11);
    const Vec4 w = v4(0.0f, 1.0f, e12);
    Vec4 c;
    cross3(&c, &u, &w);
    EXPECT_EQ(float_bits(c.mX), float_bits(0.0f));

    // The same products through a matrix: the first axis contributes e12 * e12 and the position
    // row adds -e11, so the point transform must round before adding as well.
    const Mat4 m = {{e12, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-e11, 0, 0, 1}};
    const Vec4 p = v4(e12, 0, 0);
    Vec4 t;
    mat4_transform_point(&t, &m, &p);  // -e11 + e12*e12
    EXPECT_EQ(float_bits(t.mX), float_bits(0.0f));
}

// ---------------------------------------------------------------------------
// Matrices

TEST(Mat4Ops, IdentityOnEitherSideReturnsTheMatrix)
{
    Mat4 identity, m = general_sample(0.5f), r;
    mat4_identity(&identity);
    expect_vec_eq(identity.mVx, v4(1, 0, 0, 0));
    expect_vec_eq(identity.mPos, v4(0, 0, 0, 1));
    // Products with 1 and sums with 0 are exact, so the comparison can be exact. The general
    // matrix puts real values in all 16 entries, the w column included.
    mat4_mul(&r, &m, &identity);
    expect_mat_eq(r, m);
    mat4_mul(&r, &identity, &m);
    expect_mat_eq(r, m);
}

TEST(Mat4Ops, MulIsTransformByAThenByB)
{
    const Mat4 a = rigid_sample();
    Mat4 b = rigid_sample();
    Vec4 angles = v4(-0.7f, 1.1f, 0.05f);
    // Replaces the rotation of the copied sample; the next line replaces its position. Two
    // different transforms are needed because a matrix multiplied by itself would not show the
    // order of the operands.
    mat4_from_euler(&b, &angles);
    b.mPos = v4(-3, 0.25f, 8, 1);
    Mat4 ab;
    mat4_mul(&ab, &a, &b);
    const Vec4 p = v4(0.3f, -1.2f, 2.5f);
    Vec4 step, twice, once;
    mat4_transform_point(&step, &a, &p);
    mat4_transform_point(&twice, &b, &step);
    mat4_transform_point(&once, &ab, &p);
    // The two routes round at different points, so they agree only within a tolerance.
    expect_vec_near(once, twice, 1e-5f);
}

TEST(Mat4Ops, MulDestinationMayBeASource)
{
    const Mat4 a = general_sample(0.25f);
    const Mat4 b = general_sample(-1.5f);
    Mat4 separate, alias;
    mat4_mul(&separate, &a, &b);
    // Covers the destination as left operand, as right operand and as both. In each case a row
    // written too early would be read back as input for a later one.
    alias = a;
    mat4_mul(&alias, &alias, &b);
    expect_mat_eq(alias, separate);
    alias = b;
    mat4_mul(&alias, &a, &alias);
    expect_mat_eq(alias, separate);
    Mat4 square_separate, square_alias = a;
    mat4_mul(&square_separate, &a, &a);
    mat4_mul(&square_alias, &square_alias, &square_alias);
    expect_mat_eq(square_alias, square_separate);
}

TEST(Mat4Ops, InverseRigidUndoesTheMatrix)
{
    const Mat4 m = rigid_sample();
    Mat4 inverse, product, identity;
    // Transposes the axes rather than doing a general inversion, which is right only when they are
    // perpendicular and of unit length. A scaled matrix would not be undone this way.
    mat4_inverse_rigid(&inverse, &m);
    EXPECT_EQ(inverse.mVx.mW, 0.0f);
    EXPECT_EQ(inverse.mVy.mW, 0.0f);
    EXPECT_EQ(inverse.mVz.mW, 0.0f);
    EXPECT_EQ(inverse.mPos.mW, 1.0f);
    // Transposed axes.
    EXPECT_EQ(inverse.mVx.mY, m.mVy.mX);
    EXPECT_EQ(inverse.mVz.mX, m.mVx.mZ);
    mat4_identity(&identity);
    // Multiplied in both orders, since a wrong position row could still pass in a comparison of
    // the axes alone.
    mat4_mul(&product, &m, &inverse);
    expect_mat_near(product, identity, 1e-6f);
    mat4_mul(&product, &inverse, &m);
    expect_mat_near(product, identity, 1e-6f);

    const Vec4 points[] = {v4(0, 0, 0), v4(1, 2, 3), v4(-0.5f, 4, -7)};
    for (const Vec4& p : points) {
        Vec4 there, back;
        mat4_transform_point(&there, &m, &p);
        mat4_transform_point(&back, &inverse, &there);
        expect_vec_near(back, p, 1e-5f);
    }

    Mat4 alias = m;
    mat4_inverse_rigid(&alias, &alias);
    expect_mat_eq(alias, inverse);
}

TEST(Mat4Ops, FromEulerMatchesHandComputedRows)
{
    struct Case { Vec4 angles; Vec4 x, y, z; };
    // The float nearest to pi/2 has a cosine that is tiny but not zero, so the rows are compared
    // within 1e-6 even where whole numbers are listed.
    const float h = 1.57079632679f;  // pi/2
    const Case cases[] = {
        {v4(0, 0, 0), v4(1, 0, 0, 0), v4(0, 1, 0, 0), v4(0, 0, 1, 0)},
        // pitch only: (1,0,0), (0,cx,sx), (0,-sx,cx)
        {v4(h, 0, 0), v4(1, 0, 0, 0), v4(0, 0, 1, 0), v4(0, -1, 0, 0)},
        // yaw only: (cy,0,-sy), (0,1,0), (sy,0,cy)
        {v4(0, h, 0), v4(0, 0, -1, 0), v4(0, 1, 0, 0), v4(1, 0, 0, 0)},
        // roll only: (cz,sz,0), (-sz,cz,0), (0,0,1)
        {v4(0, 0, h), v4(0, 1, 0, 0), v4(-1, 0, 0, 0), v4(0, 0, 1, 0)},
        // x 0.3, y 0.2, z 0.5, worked out in double precision
        {v4(0.3f, 0.2f, 0.5f),
         v4(0.8882367959f, 0.4580127108f, -0.0354929720f, 0),
         v4(-0.4183453712f, 0.8383866436f, 0.3494209299f, 0),
         v4(0.1897960610f, -0.2955202067f, 0.9362933636f, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angles.mX << " " << c.angles.mY << " " << c.angles.mZ);
        Mat4 m;
        // A recognisable position set beforehand, to show that only the axis rows are written.
        m.mPos = v4(7, 8, 9, 1);
        mat4_from_euler(&m, &c.angles);
        expect_vec_near(m.mVx, c.x, 1e-6f);
        expect_vec_near(m.mVy, c.y, 1e-6f);
        expect_vec_near(m.mVz, c.z, 1e-6f);
        expect_vec_eq(m.mPos, v4(7, 8, 9, 1));
    }
}

// The matrix rows are the images of the x, y and z axes, because points multiply from the left. In
// the textbook form with column vectors these images are the columns, so row col of the result is
// compared with column col of the product. Read that way, roll is applied first, then pitch, then
// yaw.
TEST(Mat4Ops, FromEulerRowsAreColumnsOfRyRxRz)
{
    const Vec4 angle_sets[] = {v4(0.3f, 0.2f, 0.5f), v4(-1.1f, 2.4f, 0.7f), v4(0.9f, -0.4f, -2.8f)};
    for (const Vec4& a : angle_sets) {
        const double sx = sin(a.mX), cx = cos(a.mX), sy = sin(a.mY), cy = cos(a.mY);
        const double sz = sin(a.mZ), cz = cos(a.mZ);
        const double rx[3][3] = {{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}};
        const double ry[3][3] = {{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}};
        const double rz[3][3] = {{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}};
        // Both arrays must start at zero because the loops below accumulate into them. The
        // grouping is (Ry * Rx) * Rz, and swapping factors would give a different rotation.
        double yx[3][3] = {}, yxz[3][3] = {};
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                for (int k = 0; k < 3; k++) yx[i][j] += ry[i][k] * rx[k][j];
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                for (int k = 0; k < 3; k++) yxz[i][j] += yx[i][k] * rz[k][j];
        Mat4 m;
        mat4_from_euler(&m, &a);
        const Vec4* rows[3] = {&m.mVx, &m.mVy, &m.mVz};
        for (int col = 0; col < 3; col++) {
            EXPECT_NEAR(rows[col]->mX, yxz[0][col], 1e-6);
            EXPECT_NEAR(rows[col]->mY, yxz[1][col], 1e-6);
            EXPECT_NEAR(rows[col]->mZ, yxz[2][col], 1e-6);
            EXPECT_EQ(rows[col]->mW, 0.0f);
        }
        // Orthonormal rows.
        EXPECT_NEAR(dot3(&m.mVx, &m.mVy), 0.0f, 1e-6f);
        EXPECT_NEAR(dot3(&m.mVy, &m.mVz), 0.0f, 1e-6f);
        EXPECT_NEAR(dot3(&m.mVz, &m.mVx), 0.0f, 1e-6f);
        EXPECT_NEAR(length3(&m.mVx), 1.0f, 1e-6f);
        EXPECT_NEAR(length3(&m.mVy), 1.0f, 1e-6f);
        EXPECT_NEAR(length3(&m.mVz), 1.0f, 1e-6f);
    }
}

TEST(Mat4Ops, OrthonormalizeRepairsDriftedAxes)
{
    Mat4 m = rigid_sample();
    const Vec4 original_x = m.mVx;
    // Drift: scale and shear the axes a little.
    m.mVx.mX *= 1.01f;
    m.mVy.mX += 0.02f;
    m.mVy.mZ -= 0.03f;
    m.mVz.mY += 0.05f;
    // A stray w on an axis, which the repair has to reset to 0.
    m.mVx.mW = 0.3f;
    const Vec4 pos = m.mPos;
    mat4_orthonormalize(&m);
    const Vec4* rows[3] = {&m.mVx, &m.mVy, &m.mVz};
    for (const Vec4* r : rows) {
        EXPECT_NEAR(length3(r), 1.0f, 1e-6f);
        EXPECT_EQ(r->mW, 0.0f);
    }
    EXPECT_NEAR(dot3(&m.mVx, &m.mVy), 0.0f, 1e-6f);
    EXPECT_NEAR(dot3(&m.mVy, &m.mVz), 0.0f, 1e-6f);
    EXPECT_NEAR(dot3(&m.mVz, &m.mVx), 0.0f, 1e-6f);
    Vec4 cross;
    // Unit length and right angles would also hold for a mirrored set of axes; the cross product
    // rules that out. It returns w 1 while the axis row has 0, hence the rebuilt vector on the
    // next line.
    cross3(&cross, &m.mVx, &m.mVy);  // right-handed: X x Y = Z
    expect_vec_near(cross, v4(m.mVz.mX, m.mVz.mY, m.mVz.mZ, 1), 1e-6f);
    // The X axis keeps its direction (the rest are rebuilt around it and Y).
    Vec4 drifted_x = original_x;
    // The expected direction is the drifted X axis, not the original one, so the same 1.01 is
    // applied here. For unit vectors a dot product of 1 means the same direction.
    drifted_x.mX *= 1.01f;
    norm3(&drifted_x, nullptr);
    EXPECT_NEAR(dot3(&m.mVx, &drifted_x), 1.0f, 1e-6f);
    expect_vec_eq(m.mPos, pos);

    Mat4 scaled;
    mat4_identity(&scaled);
    scaled.mVx.mX = 2;
    scaled.mVy.mY = 3;
    scaled.mVz.mZ = 4;
    // Pure scaling of 2, 3 and 4 along the axes must vanish completely, leaving an exact identity.
    mat4_orthonormalize(&scaled);
    Mat4 identity;
    mat4_identity(&identity);
    expect_mat_eq(scaled, identity);
}

TEST(Mat4Ops, FromDirUp)
{
    Mat4 m;
    m.mPos = v4(1, 2, 3, 1);
    const Vec4 dir = v4(0, 0, 2);
    const Vec4 up = v4(0, 5, 0);
    mat4_from_dir_up(&m, &dir, &up);
    // X points along up x dir: (0, 5, 0) x (0, 0, 2) = (10, 0, 0), scaled to length 1. Y is made
    // unit length too, but Z is dir itself with its length of 2, so the result is rigid only when
    // dir already has unit length.
    expect_vec_eq(m.mVx, v4(1, 0, 0, 0));
    expect_vec_eq(m.mVy, v4(0, 1, 0, 0));
    expect_vec_eq(m.mVz, v4(0, 0, 2, 0));  // not normalised
    expect_vec_eq(m.mPos, v4(1, 2, 3, 1));

    const Vec4 slanted = v4(1, 0, 1);
    mat4_from_dir_up(&m, &slanted, &up);
    const float r = 1.0f / sqrtf(2.0f);
    // Here up x dir is (5, 0, -5), which becomes (r, 0, -r) at unit length.
    expect_vec_near(m.mVx, v4(r, 0, -r, 0), 1e-6f);
    expect_vec_near(m.mVy, v4(0, 1, 0, 0), 1e-6f);
}

// Applying the matrix to p gives v x p, in that order. For p = (1, 0, 0) the result is (0, 3, 2),
// which is therefore the first row. The values are small binary fractions, so both routes are
// exact.
TEST(Mat4Ops, SkewGivesTheCrossProduct)
{
    const Vec4 v = v4(0.5f, -2, 3);
    Mat4 skew;
    mat4_skew(&skew, &v);
    expect_vec_eq(skew.mPos, v4(0, 0, 0, 1));
    const Vec4 points[] = {v4(1, 0, 0), v4(0, 1, 0), v4(4, -1, 2.5f)};
    for (const Vec4& p : points) {
        Vec4 by_matrix, by_cross;
        mat4_transform_point(&by_matrix, &skew, &p);
        cross3(&by_cross, &v, &p);
        expect_vec_eq(by_matrix, by_cross);
    }
}

TEST(Mat4Ops, VectorsAndPoints)
{
    const Mat4 m = rigid_sample();
    const Vec4 v = v4(1, 2, 3, 0);
    Vec4 dir, back, point;
    mat4_rotate_vector(&dir, &m, &v);
    // direction: no translation
    Vec4 expected = v4(0, 0, 0);
    // Rebuilds the rotation by hand as 1 * X + 2 * Y + 3 * Z, following the row convention.
    add_scaled3(&expected, &m.mVx, 1.0f);
    add_scaled3(&expected, &m.mVy, 2.0f);
    add_scaled3(&expected, &m.mVz, 3.0f);
    expect_vec_near(dir, expected, 1e-6f);
    EXPECT_EQ(dir.mW, 1.0f);
    // Going back works without a separate inverse matrix because the sample's axes are
    // perpendicular and of unit length.
    mat4_inverse_rotate_vector(&back, &m, &dir);
    expect_vec_near(back, v4(1, 2, 3, 1), 1e-5f);
    // The translation is added although v has w 0, so the function called decides between point
    // and direction, not the w of the input.
    mat4_transform_point(&point, &m, &v);
    Vec4 shifted;
    add3(&shifted, &expected, &m.mPos);
    expect_vec_near(point, shifted, 1e-5f);

    // Destination equal to the source vector.
    Vec4 alias = v;
    mat4_rotate_vector(&alias, &m, &alias);
    expect_vec_eq(alias, dir);
    alias = v;
    mat4_transform_point(&alias, &m, &alias);
    expect_vec_eq(alias, point);
    alias = dir;
    mat4_inverse_rotate_vector(&alias, &m, &alias);
    expect_vec_eq(alias, back);
}

TEST(Mat4Ops, ScaleAxesAndAddSetWOne)
{
    const Mat4 m = rigid_sample();
    const Vec4 s = v4(2, 3, 4, 9);
    Mat4 r;
    // Each axis row is multiplied by its own factor; the position is left unscaled and the 9 in
    // s.w is ignored. All rows come out with w 1, including the axis rows, which had 0 in the
    // source.
    mat4_scale_axes(&r, &m, &s);
    EXPECT_EQ(r.mVx.mX, m.mVx.mX * 2);
    EXPECT_EQ(r.mVy.mZ, m.mVy.mZ * 3);
    EXPECT_EQ(r.mVz.mY, m.mVz.mY * 4);
    EXPECT_EQ(r.mPos.mX, m.mPos.mX);
    EXPECT_EQ(r.mVx.mW, 1.0f);
    EXPECT_EQ(r.mVy.mW, 1.0f);
    EXPECT_EQ(r.mVz.mW, 1.0f);
    EXPECT_EQ(r.mPos.mW, 1.0f);

    Mat4 sum;
    // Adding w plainly would give 0 on the axes and 2 on the position, but both are set to 1.
    mat4_add(&sum, &m, &m);
    EXPECT_EQ(sum.mVx.mX, m.mVx.mX * 2);
    EXPECT_EQ(sum.mPos.mZ, m.mPos.mZ * 2);
    EXPECT_EQ(sum.mVx.mW, 1.0f);
    EXPECT_EQ(sum.mPos.mW, 1.0f);

    Mat4 copy;
    // A copy keeps each w as it was, 0 on the axes and 1 on the position, unlike the two
    // operations above.
    mat4_copy(&copy, &m);
    expect_mat_eq(copy, m);
}
