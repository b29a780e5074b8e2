// The data kit's test scene drawn by sceneview under a display (Xvfb): the
// picture is not blank, shows the lit table in the middle, and moves from one
// frame to another. The picture is kept in the build folder
// ("test_output/test_scene.png") for a person to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <png.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

std::string sceneview_path(void) { return std::string(GAME_TOOLS_DIR) + "/sceneview"; }

// Runs sceneview with the arguments; its exit status (-1 when it did not end normally).
int run_sceneview(const std::vector<std::string>& args)
{
    pid_t pid = fork();
    if (pid == 0) {
        // The pointers lead into tool and args, which stay alive until execv replaces the process.
        // execv needs the null entry at the end.
        std::vector<char*> argv;
        std::string tool = sceneview_path();
        argv.push_back(const_cast<char*>(tool.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // The last argument 0 keeps a value that is already set in the environment.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        // The child leaves through _exit, so it neither runs the test program's exit handlers nor
        // flushes its copied output buffers. The codes 126 and 127 stay apart from the 0, 1 and 2
        // the tests expect of sceneview.
        if (freopen("/dev/null", "w", stderr) == nullptr) _exit(126);
        execv(tool.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Picture {
    int mWidth = 0, mHeight = 0;
    std::vector<unsigned char> mRgb;  // rows top first
    // Three bytes a pixel: in a picture 640 wide, (320, 270) starts at byte (270 * 640 + 320) * 3
    // = 519360. Nothing checks the range, so x and y must lie inside the picture.
    const unsigned char* at(int x, int y) const { return &mRgb[((size_t)y * (size_t)mWidth + (size_t)x) * 3]; }
};

// Returns true just for 8-bit RGB pictures. For other formats the size is filled in but mRgb is
// not.
bool read_png(const std::string& path, Picture* p_out)
{
    FILE* p_file = fopen(path.c_str(), "rb");
    if (p_file == nullptr) return false;
    png_structp p_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop p_info = png_create_info_struct(p_png);
    // libpng jumps back here when a later call fails, so this branch has to free its structures
    // and close the file.
    if (setjmp(png_jmpbuf(p_png)) != 0) {
        png_destroy_read_struct(&p_png, &p_info, nullptr);
        fclose(p_file);
        return false;
    }
    png_init_io(p_png, p_file);
    png_read_info(p_png, p_info);
    p_out->mWidth = (int)png_get_image_width(p_png, p_info);
    p_out->mHeight = (int)png_get_image_height(p_png, p_info);
    // The row buffers hold exactly 3 bytes a pixel. A format with longer rows, such as RGBA, would
    // write past them.
    bool b_rgb = png_get_color_type(p_png, p_info) == PNG_COLOR_TYPE_RGB && png_get_bit_depth(p_png, p_info) == 8;
    if (b_rgb) {
        p_out->mRgb.resize((size_t)p_out->mWidth * (size_t)p_out->mHeight * 3);
        for (int y = 0; y < p_out->mHeight; y++) png_read_row(p_png, &p_out->mRgb[(size_t)y * (size_t)p_out->mWidth * 3], nullptr);
    }
    png_destroy_read_struct(&p_png, &p_info, nullptr);
    fclose(p_file);
    return b_rgb;
}

}  // namespace

TEST(SceneView, RefusesAWrongCommandLine)
{
    struct stat info;
    if (stat(sceneview_path().c_str(), &info) != 0) GTEST_SKIP() << "sceneview not built";
    // Four mistakes share exit status 2: no file, a frame count of 0, an unknown option and two
    // files. No display is asked for.
    EXPECT_EQ(run_sceneview({}), 2);
    EXPECT_EQ(run_sceneview({ "--frames", "0", "a.og" }), 2);
    EXPECT_EQ(run_sceneview({ "--bogus", "a.og" }), 2);
    EXPECT_EQ(run_sceneview({ "a.og", "b.og" }), 2);
}

TEST(SceneView, TheTestSceneIsDrawnAndMoves)
{
    const char* p_display = getenv("DISPLAY");
    if (p_display == nullptr || p_display[0] == '\0') GTEST_SKIP() << "no display for GL tests";
    struct stat info;
    if (stat(sceneview_path().c_str(), &info) != 0) GTEST_SKIP() << "sceneview not built";
    std::string game_dir = GAME_DIR;
    if (stat((game_dir + "/data/scenes/test_scene.og").c_str(), &info) != 0) GTEST_SKIP() << "no test scene";
    TempDirScope temp("sceneview");
    std::string first = temp.path() + "/first.png";
    std::string later = temp.path() + "/later.png";
    ASSERT_EQ(run_sceneview({ "--game-dir", game_dir, "--shot", first, "data/scenes/test_scene.og" }), 0);
    ASSERT_EQ(run_sceneview({ "--game-dir", game_dir, "--shot", later, "--frames", "40", "data/scenes/test_scene.og" }), 0);
    Picture a, b;
    ASSERT_TRUE(read_png(first, &a));
    ASSERT_TRUE(read_png(later, &b));
    // The sizes are settled first, because the loops below use the same coordinates in both
    // pictures.
    ASSERT_EQ(a.mWidth, 640);
    ASSERT_EQ(a.mHeight, 480);
    ASSERT_EQ(b.mWidth, a.mWidth);
    ASSERT_EQ(b.mHeight, a.mHeight);
    // The copy is made before the pixel checks, so the picture is there to look at when one of
    // them fails. An existing folder makes mkdir fail, which does no harm.
    std::string kept = std::string(GAME_BUILD_DIR) + "/test_output";
    mkdir(kept.c_str(), 0755);
    std::string copy = "cp '" + later + "' '" + kept + "/test_scene.png'";
    EXPECT_EQ(system(copy.c_str()), 0);

    // Not blank: many colours, and the room's floor, walls and table all over it.
    std::set<unsigned> colours;
    // Takes every seventh pixel, about 43900 of 640 * 480, and packs its three bytes into one
    // number so that the set counts distinct colours.
    for (size_t i = 0; i < b.mRgb.size(); i += 3 * 7) colours.insert(((unsigned)b.mRgb[i] << 16) | ((unsigned)b.mRgb[i + 1] << 8) | b.mRgb[i + 2]);
    EXPECT_GT(colours.size(), 200u);
    // One pixel in each 4 by 4 block is tested, 160 * 120 = 19200 in all, and fewer than 4800 of
    // them may be nearly black.
    int background = 0;
    for (int y = 0; y < b.mHeight; y += 4) {
        for (int x = 0; x < b.mWidth; x += 4) {
            const unsigned char* p = b.at(x, y);
            background += (p[0] < 30 && p[1] < 30 && p[2] < 35) ? 1 : 0;
        }
    }
    EXPECT_LT(background, (b.mWidth / 4) * (b.mHeight / 4) / 4) << "the scene should fill most of the picture";
    // The pale, lit table top below the middle of the picture.
    const unsigned char* p_table = b.at(320, 270);
    EXPECT_GT(p_table[0], 150);
    // More red than blue: the table must look warm, not merely bright.
    EXPECT_GT(p_table[0], p_table[2]);
    // The objects move: the two frames differ, in the middle of the picture.
    int moved = 0;
    // The window holds 200 * 200 = 40000 pixels, and more than 200 must differ. A pixel counts
    // when its three channel differences add up to more than 60, so slight changes of shade are
    // ignored.
    for (int y = 100; y < 300; y++) {
        for (int x = 220; x < 420; x++) {
            const unsigned char* p = a.at(x, y);
            const unsigned char* q = b.at(x, y);
            moved += (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60) ? 1 : 0;
        }
    }
    EXPECT_GT(moved, 200);
}

TEST(SceneView, AFileWithoutASceneFails)
{
    const char* p_display = getenv("DISPLAY");
    if (p_display == nullptr || p_display[0] == '\0') GTEST_SKIP() << "no display for GL tests";
    struct stat info;
    if (stat(sceneview_path().c_str(), &info) != 0) GTEST_SKIP() << "sceneview not built";
    TempDirScope temp("sceneview_empty");
    mkdir("data", 0755);
    FILE* p_file = fopen("data/none.og", "w");
    ASSERT_NE(p_file, nullptr);
    // A record with no SCENE in it, so the file exists but gives nothing to draw.
    fputs("INT Nothing = 1;\n", p_file);
    fclose(p_file);
    std::string shot = temp.path() + "/none.png";
    // Status 1 and not 2: the command line is right, and it is the content that fails. No picture
    // may be left behind either.
    EXPECT_EQ(run_sceneview({ "--shot", shot, "data/none.og" }), 1);
    EXPECT_NE(access(shot.c_str(), F_OK), 0);
}
