// Table point maps: colours to points, the picture's placement on the table,
// missing and refused maps, and the generated maps of the data kit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/gbitmap.h"
#include "tests/sim/scoring_fixture.h"
#include "tests/support/report_capture.h"

namespace {

// The sixteen scoring colours plus two near misses, one pixel each. column_x uses the same width
// to find a pixel's place on the table.
const int kFixtureWidth = 18;

// Row 0: the sixteen colours (the last with alpha 0, which is ignored), then
// FF0081 and 808081; row 1: grey (7 points) all along.
bool write_colour_fixture(void)
{
    // Pixels go in row by row, packed as red, green, blue, alpha from the high byte down.
    std::vector<uint32_t> pixels;
    for (int p = 1; p <= 16; p++) {
        // The last colour is fully transparent on purpose: it must still score 16, which shows
        // that the lookup compares colour without alpha.
        uint32_t alpha = p == 16 ? 0x00 : 0xFF;
        // Shifting by 8 makes room for alpha: point 1 is FF0000, which becomes FF0000FF.
        pixels.push_back((sim_points_map_color(p) << 8) | alpha);
    }
    // Each of these differs from a real colour by one in blue, so a nearest-colour match would
    // give points where an exact match gives 0.
    pixels.push_back(0xFF0081FFu);
    pixels.push_back(0x808081FFu);
    for (int c = 0; c < kFixtureWidth; c++) pixels.push_back(0x808080FFu);
    PngFixture fixture = png_fixture_rgba(kFixtureWidth, 2, pixels);
    // Every rule set gets the same picture, so the tests can expect the same points whichever map
    // they look up.
    for (int rules = 0; rules < RULES_MAX; rules++) {
        if (!png_fixture_write(fixture, sim_puck_points_map_path(rules))) return false;
    }
    return true;
}

Vec4 pos(float x, float z) { return Vec4{ x, 0.0f, z, 1.0f }; }

// Aims at the middle of a pixel column, half a pixel from either edge, so rounding in the lookup
// cannot slip into a neighbour. Column 0 lies at MinX plus half a pixel.
float column_x(const SIM_TABLE& t, int column) { return t.MinX + (column + 0.5f) * (t.MaxX - t.MinX) / kFixtureWidth; }

}  // namespace

TEST(PointsMap, ColourTableBothWays)
{
    // Written out again rather than taken from the code under test, with point p at index p - 1.
    static const uint32_t colours[16] = {
        0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF, 0x808080, 0x0000FF,
        0xFFC0C0, 0xC0C0FF, 0xC0FFC0, 0xFF8000, 0x008000, 0xC080FF, 0x00FF80, 0xFF0080,
    };
    // Checks both directions for each value, so colour and points must be exact inverses from 1 to
    // 16.
    for (int p = 1; p <= 16; p++) {
        EXPECT_EQ(sim_points_map_color(p), colours[p - 1]) << p;
        EXPECT_EQ(sim_points_map_points(colours[p - 1]), p) << p;
    }
    // One step in blue away from the colour of 16 points, which must not be rounded to it.
    EXPECT_EQ(sim_points_map_points(0xFF0081), 0);
    EXPECT_EQ(sim_points_map_points(0x000000), 0);
    // Arguments outside 1 to 16 must yield a colour that is itself worth nothing, so feeding it
    // back gives 0 instead of points.
    EXPECT_EQ(sim_points_map_points(sim_points_map_color(0)), 0);
    EXPECT_EQ(sim_points_map_points(sim_points_map_color(17)), 0);
}

TEST(PointsMap, LookupByExactColourAndPlacement)
{
    TempDirScope dir("points_map");
    // The pictures have to be on disk before the load, as the lookups below work on the loaded
    // maps.
    ASSERT_TRUE(write_colour_fixture());
    sim_puck_load_points_maps();
    SIM_TABLE t;
    sim_table_set_defaults(&t);
    // With two rows, the row centres lie at a quarter and three quarters of the table length. Row
    // 0 of the picture belongs to the near end.
    const float row0 = t.MinZ + 0.25f * t.Length;
    const float row1 = t.MinZ + 0.75f * t.Length;
    for (int rules = 0; rules < RULES_MAX; rules++) {
        // Column c holds the colour for c + 1 points, including column 15 with its transparent
        // pixel.
        for (int c = 0; c < 16; c++) {
            Vec4 p = pos(column_x(t, c), row0);
            EXPECT_EQ(sim_puck_lookup_points_map(rules, &t, &p), c + 1) << "rules " << rules << " column " << c;
        }
    }
    struct Case { const char* mpWhat; float mX; float mZ; int mPoints; };
    // The odd edges come from converting to int, which cuts towards zero: an offset of -0.4 pixels
    // becomes column 0 and scores, -1.1 becomes -1 and is outside. At MaxX the column is 18, one
    // past the last. NaN and infinity have no valid int value, so they must be turned away before
    // the conversion.
    const Case cases[] = {
        { "FF0081 is no colour of the table", column_x(t, 16), row0, 0 },
        { "808081 is no colour of the table", column_x(t, 17), row0, 0 },
        { "second row", column_x(t, 3), row1, 7 },
        { "near end, first column", t.MinX, t.MinZ, 1 },
        { "within a pixel before MinX truncates to column 0", t.MinX - 0.001f, row0, 1 },
        { "a pixel or more before MinX", t.MinX - 0.03f, row0, 0 },
        { "MaxX is outside", t.MaxX, row0, 0 },
        { "beyond MaxZ", 0.0f, t.MaxZ + 0.01f, 0 },
        { "MaxZ is outside", 0.0f, t.MaxZ, 0 },
        { "a row or more before MinZ", 0.0f, t.MinZ - 3.5f, 0 },
        { "within a row before MinZ truncates to row 0", column_x(t, 2), t.MinZ - 1.0f, 3 },
        { "not a number", NAN, row0, 0 },
        { "infinite", 0.0f, INFINITY, 0 },
    };
    for (const Case& c : cases) {
        Vec4 p = pos(c.mX, c.mZ);
        EXPECT_EQ(sim_puck_lookup_points_map(RULES_BEGINNER, &t, &p), c.mPoints) << c.mpWhat;
    }
    Vec4 p = pos(column_x(t, 0), row0);
    // Rule numbers just past the end and just below the start must give 0 rather than index
    // outside the loaded maps.
    EXPECT_EQ(sim_puck_lookup_points_map(RULES_MAX, &t, &p), 0);
    EXPECT_EQ(sim_puck_lookup_points_map(-1, &t, &p), 0);

    // A table without width divides by 1 instead of 0.
    SIM_TABLE flat = t;
    // With zero width the offset from MinX is 0, and 0 divided by the substitute 1 gives column 0,
    // which is worth 1 point.
    flat.MaxX = flat.MinX;
    Vec4 q = pos(flat.MinX, row0);
    EXPECT_EQ(sim_puck_lookup_points_map(RULES_BEGINNER, &flat, &q), 1);
    sim_puck_free_points_maps();
    // The same point scored before the free; with no map loaded a lookup falls back to 0.
    EXPECT_EQ(sim_puck_lookup_points_map(RULES_BEGINNER, &t, &p), 0);
}

TEST(PointsMap, PuckPointsAndFouls)
{
    TempDirScope dir("points_map");
    ASSERT_TRUE(write_colour_fixture());
    sim_puck_load_points_maps();
    SIM_STATE s = scoring_state(RULES_PYRAMID);
    const float row0 = s.Table.MinZ + 0.25f * s.Table.Length;
    SIM_PUCK* p16 = scoring_add_puck(&s, TEAM_LEFT, column_x(s.Table, 15), row0);
    SIM_PUCK* p_off = scoring_add_puck(&s, TEAM_LEFT, column_x(s.Table, 16), row0);
    // Column 3 would be worth 4 points on the map, so the 0 expected below can only come from the
    // channel flag.
    SIM_PUCK* p_chan = scoring_add_puck(&s, TEAM_LEFT, column_x(s.Table, 3), row0);
    p_chan->mbInChannel = 1;
    EXPECT_EQ(sim_puck_compute_points(RULES_PYRAMID, p16, &s.Table), 16);
    // The points are both returned and stored in the puck, and the two must agree.
    EXPECT_EQ(p16->mPoints, 16);
    EXPECT_EQ(p16->bFoul, 0);
    EXPECT_EQ(sim_puck_compute_points(RULES_PYRAMID, p_off, &s.Table), 0);
    // On the table, a spot worth nothing marks a foul under these rules; here it is the near-miss
    // colour that is worth nothing.
    EXPECT_EQ(p_off->bFoul, 1);
    // A leftover value, to show that a puck in the channel has its points overwritten with 0 and
    // not merely skipped.
    p_chan->mPoints = 5;
    EXPECT_EQ(sim_puck_compute_points(RULES_PYRAMID, p_chan, &s.Table), 0);
    EXPECT_EQ(p_chan->mPoints, 0);
    EXPECT_EQ(p_chan->bFoul, 0);  // the channel marks no foul here
    sim_puck_free_points_maps();
}

TEST(PointsMap, MissingOrRefusedMapsScoreNothing)
{
    TempDirScope dir("points_map");
    SIM_TABLE t;
    sim_table_set_defaults(&t);
    Vec4 p = pos(0.0f, 3.0f);
    {
        // The inner block ends this capture before the second load starts its own, so the reports
        // of the two loads are not mixed.
        ReportCapture capture;
        sim_puck_load_points_maps();
        // One report for each rule set: a missing map does not stop the others from being tried.
        EXPECT_EQ(capture.count("sim_puck_load_points_maps: unable to read"), RULES_MAX);
        EXPECT_TRUE(capture.contains("data/models/tables/table_lucky_points.png"));
        for (int rules = 0; rules < RULES_MAX; rules++) EXPECT_EQ(sim_puck_lookup_points_map(rules, &t, &p), 0);
    }
    // 2048 rows are read, 2049 refused; a damaged file is refused.
    std::vector<uint32_t> tall(2049, 0x00FF00);
    ASSERT_TRUE(png_fixture_write(png_fixture_rgb(1, 2049, tall), sim_puck_points_map_path(RULES_LUCKY13)));
    // Shrinking the same data by one row gives the largest height that is accepted, so the two
    // files differ only in crossing the limit.
    tall.resize(2048);
    ASSERT_TRUE(png_fixture_write(png_fixture_rgb(1, 2048, tall), sim_puck_points_map_path(RULES_BUMPER)));
    // Binary mode keeps the signature bytes unchanged. The file starts like a real PNG and then
    // holds plain text, so it has to be refused while decoding and not by its first bytes.
    FILE* f = fopen(sim_puck_points_map_path(RULES_PYRAMID), "wb");
    ASSERT_NE(f, nullptr);
    fputs("\x89PNG\r\n\x1a\nthis is not a picture", f);
    fclose(f);
    {
        ReportCapture capture;
        sim_puck_load_points_maps();
        // The taller map and the damaged one are refused individually; the valid one from the same
        // load still scores.
        EXPECT_EQ(sim_puck_lookup_points_map(RULES_LUCKY13, &t, &p), 0);
        EXPECT_EQ(sim_puck_lookup_points_map(RULES_BUMPER, &t, &p), 3);
        EXPECT_EQ(sim_puck_lookup_points_map(RULES_PYRAMID, &t, &p), 0);
        EXPECT_TRUE(capture.contains("table_lucky_points.png"));
        EXPECT_TRUE(capture.contains("table_pyramid_points.png"));
    }
    sim_puck_free_points_maps();
}

// The generated maps: only the sixteen colours and black, sharp edges, and
// the zones where the rules' examples and the opponents' aim table need them.
TEST(GeneratedPointsMaps, OnlyExactColours)
{
    // Asserted up front, so a build without the generated data gives one clear message instead of
    // a read error.
    ASSERT_TRUE(scoring_generated_maps_exist()) << "build the datakit_data target first";
    for (int rules = 0; rules < RULES_MAX; rules++) {
        // The path is built from GAME_DIR, so this test reads the generated files without changing
        // the working directory.
        std::string path = std::string(GAME_DIR) + "/" + sim_puck_points_map_path(rules);
        GBitmap* p_map = gbitmap_create();
        ASSERT_TRUE(gbitmap_read_png_file(p_map, path.c_str())) << path;
        EXPECT_LE(p_map->mHeight, GBITMAP_MAX_HEIGHT);
        // Bad pixels are counted and checked once per map, which gives one failure with a total
        // instead of one for every pixel.
        int bad = 0;
        for (int y = 0; y < p_map->mHeight; y++) {
            for (int x = 0; x < p_map->mWidth; x++) {
                GColorRGBA c;
                ASSERT_TRUE(gbitmap_get_color(p_map, x, y, &c));
                uint32_t rgb = ((uint32_t)c.mRed << 16) | (c.mGreen << 8) | c.mBlue;
                // Black is the one colour allowed to score 0. Any other colour worth 0 is outside
                // the table, such as a blend left by a smoothed edge.
                if (rgb != 0 && sim_points_map_points(rgb) == 0) bad++;
            }
        }
        EXPECT_EQ(bad, 0) << path;
        gbitmap_free(p_map);
    }
}

TEST(GeneratedPointsMaps, ZonesWhereTheRulesExpectThem)
{
    GeneratedMapsScope scope;
    REQUIRE_GENERATED_MAPS(scope);
    SIM_TABLE t;
    sim_table_set_defaults(&t);
    struct Case { int mRules; float mZ; int mPoints; };
    // For Lucky 13 the zones do not rise with distance: 2.70 is worth 9 and 2.71 is worth 8, so a
    // small shift of the picture changes the result. The value 2.82851 checks a second spot in the
    // zone for 13, close to 2.83.
    static const Case cases[] = {
        // The zone rules' example: 3.0 scores 3, 2.8 scores 2, 2.5 scores 1.
        { RULES_PYRAMID, 3.0f, 3 }, { RULES_PYRAMID, 2.8f, 2 }, { RULES_PYRAMID, 2.5f, 1 },
        { RULES_PROFESSIONAL, 3.0f, 3 }, { RULES_PROFESSIONAL, 2.8f, 2 }, { RULES_PROFESSIONAL, 2.5f, 1 },
        { RULES_BEGINNER, 3.0f, 3 }, { RULES_BEGINNER, 2.8f, 2 }, { RULES_BEGINNER, 2.5f, 1 },
        { RULES_PYRAMID, 3.3f, 4 }, { RULES_BEGINNER, 0.5f, 1 },
        // Short of the foul line: nothing.
        { RULES_PYRAMID, 1.0f, 0 }, { RULES_PROFESSIONAL, 1.0f, 0 }, { RULES_BEGINNER, -0.5f, 0 },
        { RULES_LUCKY13, 1.0f, 0 }, { RULES_BUMPER, -2.0f, 0 },
        // Lucky 13: the opponents' aim table, points needed -> target z.
        { RULES_LUCKY13, 2.30f, 1 }, { RULES_LUCKY13, 3.09f, 2 }, { RULES_LUCKY13, 2.56f, 3 },
        { RULES_LUCKY13, 2.86f, 4 }, { RULES_LUCKY13, 2.90f, 5 }, { RULES_LUCKY13, 2.69f, 6 },
        { RULES_LUCKY13, 2.74f, 7 }, { RULES_LUCKY13, 2.71f, 8 }, { RULES_LUCKY13, 2.70f, 9 },
        { RULES_LUCKY13, 2.88f, 10 }, { RULES_LUCKY13, 2.93f, 11 }, { RULES_LUCKY13, 3.07f, 12 },
        { RULES_LUCKY13, 2.83f, 13 }, { RULES_LUCKY13, 2.82851f, 13 },
        // Bumper: 1 between the bumper lines, more towards the far end.
        { RULES_BUMPER, 0.0f, 1 }, { RULES_BUMPER, 2.7f, 2 }, { RULES_BUMPER, 3.0f, 3 }, { RULES_BUMPER, 3.3f, 4 },
    };
    for (const Case& c : cases) {
        // Each target is also checked 0.02 to either side of the middle, so a zone has to be wide
        // enough to take a slightly crooked shot.
        for (float x : { 0.0f, -0.02f, 0.02f }) {
            Vec4 p = pos(x, c.mZ);
            EXPECT_EQ(sim_puck_lookup_points_map(c.mRules, &t, &p), c.mPoints)
                << "rules " << c.mRules << " x " << x << " z " << c.mZ;
        }
    }
    // Bands that span the table score the same at its sides.
    Vec4 side = pos(t.MaxX - 0.01f, 2.56f);
    EXPECT_EQ(sim_puck_lookup_points_map(RULES_LUCKY13, &t, &side), 3);
    Vec4 pyramid_side = pos(t.MaxX - 0.01f, 3.3f);
    // The contrast to the band above: at the same z of 3.3 the middle of the pyramid map is worth
    // 4, but its side only 1.
    EXPECT_EQ(sim_puck_lookup_points_map(RULES_PYRAMID, &t, &pyramid_side), 1);
}
