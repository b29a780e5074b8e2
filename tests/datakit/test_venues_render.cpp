// Pictures of the venues from the venue camera, drawn by the scene viewer in
// a window of the display in DISPLAY: each scene opens without a report of
// a missing file or key, shows a picture with a shuffleboard table in the
// middle, and no two venues look alike.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/datakit/venue_data.h"

namespace {

struct Picture {
    int mWidth = 0, mHeight = 0;
    std::vector<unsigned char> mRgba;

    const unsigned char* at(int x, int y) const { return &mRgba[((size_t)y * (size_t)mWidth + (size_t)x) * 4]; }
};

// Runs the viewer on a scene; its output (reports included) into p_output.
int run_sceneview(const std::string& scene, const std::string& picture, std::string* p_output)
{
    std::string command = std::string(GAME_TOOLS_DIR "/sceneview --frames 3 --shot ") + picture + " " + scene + " 2>&1";
    FILE* p_pipe = popen(command.c_str(), "r");
    if (p_pipe == nullptr) return -1;
    char line[1024];
    while (fgets(line, sizeof line, p_pipe) != nullptr) *p_output += line;
    return pclose(p_pipe);
}

double luminance(const unsigned char* p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; }

double mean_difference(const Picture& a, const Picture& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.mRgba.size(); i += 4)
        for (int k = 0; k < 3; k++) sum += fabs((double)a.mRgba[i + (size_t)k] - (double)b.mRgba[i + (size_t)k]);
    return sum / (double)(a.mRgba.size() / 4 * 3);
}

}  // namespace

TEST(VenuePictures, EachVenueShowsItsOwnBarWithTheTable)
{
    if (getenv("DISPLAY") == nullptr || getenv("DISPLAY")[0] == '\0') GTEST_SKIP() << "no display for GL tests";
    if (!venue_file_exists(GAME_TOOLS_DIR "/sceneview")) GTEST_SKIP() << "no scene viewer";
    VenueDataDir dir;
    ASSERT_TRUE(dir.ok());
    std::vector<Picture> pictures;
    for (int v = 0; v < 6; v++) {
        // Each venue under another rule set, so every table is seen once.
        std::string scene = std::string("data/scenes/") + gVenueNames[v] + "_" + gVenueRules[v % 5] + ".og";
        std::string file = std::string(gVenueNames[v]) + ".png";
        std::string output;
        ASSERT_EQ(run_sceneview(scene, file, &output), 0) << scene << "\n" << output;
        EXPECT_FALSE(venue_is_missing_report(output)) << scene << "\n" << output;
        Picture picture;
        ASSERT_TRUE(venue_read_png(file, &picture.mWidth, &picture.mHeight, &picture.mRgba)) << file;
        ASSERT_EQ(picture.mWidth, 640);
        ASSERT_EQ(picture.mHeight, 480);
        // Not blank: bright and dark parts, many colours.
        double sum = 0.0, sum2 = 0.0;
        for (int y = 0; y < picture.mHeight; y += 2)
            for (int x = 0; x < picture.mWidth; x += 2) {
                double l = luminance(picture.at(x, y));
                sum += l;
                sum2 += l * l;
            }
        double n = (double)(picture.mWidth / 2) * (double)(picture.mHeight / 2);
        double mean = sum / n, spread = sqrt(sum2 / n - mean * mean);
        EXPECT_GT(mean, 30.0) << scene;
        EXPECT_LT(mean, 225.0) << scene;
        EXPECT_GT(spread, 20.0) << scene;
        // The table's light maple runs up the middle of the picture, with
        // darker floor on either side near the bottom.
        int maple = 0;
        for (int y = 300; y < 470; y += 10) {
            const unsigned char* p = picture.at(320, y);
            if (p[0] > 150 && p[0] >= p[1] && p[1] >= p[2] && p[0] - p[2] > 25) maple++;
        }
        EXPECT_GE(maple, 15) << scene << ": no table in the middle";
        pictures.push_back(picture);
    }
    for (size_t a = 0; a < pictures.size(); a++)
        for (size_t b = a + 1; b < pictures.size(); b++)
            EXPECT_GT(mean_difference(pictures[a], pictures[b]), 12.0) << gVenueNames[a] << " and " << gVenueNames[b];
}
