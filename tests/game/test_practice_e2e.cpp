// End to end: a whole practice game in the real game binary under the test
// display, played through the I/O board's FIFO with tools/boardplay: coins,
// SELECT through the main menu, eight thrown pucks; then the shot files, the
// player's name typed on the grid for the new high score, the game-over
// screen, the final score under that name in the table's high-score list on
// disk and the return to
// attract (a second game starts).
#include "tests/support/temp_dir.h"
#include "tests/support/updater_shm_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "devices/card_reader.h"
#include "foundation/debug_mem.h"
#include "game/play/game_records.h"
#include "game/play/game_state.h"
#include "net/updater_shm.h"
#include "operator/nonvol.h"
#include "records/competition.h"
#include "records/high_score.h"
#include "records/player_info.h"
#include "records/tournament.h"
#include "sim/points_map.h"
#include "sim/scoring.h"
#include "sim/shot_simulator.h"

namespace {

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

long long mtime_nsec(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return -1;
    return (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string run_output(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }


// The rule points of the game's last end state ("var/shots/temp/shot8.og"),
// scored as the game scored it: practice play with the settings the game
// wrote at start-up and the table's point map. False when the state or the
// settings cannot be read.
bool final_practice_score(int32_t* p_score)
{
    std::string settings = read_file("var/nonvol.bin");
    if (settings.size() < sizeof g_nonvol) return false;
    memcpy(&g_nonvol, settings.data(), sizeof g_nonvol);
    SHOT_SIMULATOR sim;
    shot_simulator_init(RULES_LUCKY13, &sim);
    if (!shot_simulator_load_state(&sim, "var/shots/temp/shot8.og")) return false;
    const int32_t play_type = g_play_type;
    g_play_type = PLAY_TYPE_PRACTICE;
    // The Lucky 13 rule asks the game's points to win, as the game installs them.
    sim_scoring_set_game_hooks(game_get_points_to_win, game_get_team_total);
    sim_puck_load_points_maps();  // from the game folder's data, linked here
    sim_state_compute_points(RULES_LUCKY13, &sim.mCurrentState);
    sim_puck_free_points_maps();
    sim_scoring_set_game_hooks(nullptr, nullptr);
    g_play_type = play_type;
    *p_score = sim.mCurrentState.mRulePoints;
    return true;
}

// Gold pixels of the words GAME and OVER (x 170..480, y 150..225 of the
// 640 by 480 window, y down) in a raw RGB capture of the window.
int game_over_gold_pixels(const std::string& rgb)
{
    if (rgb.size() != 640u * 480u * 3u) return -1;
    int count = 0;
    for (int y = 150; y < 225; y++) {
        for (int x = 170; x < 480; x++) {
            const unsigned char* p = (const unsigned char*)&rgb[((size_t)y * 640 + x) * 3];
            if (p[0] > 190 && p[1] > 150 && p[2] < 110 && p[0] > p[2] + 100) count++;
        }
    }
    return count;
}

// Gold pixels of the name entry's title ENTER YOUR NAME (x 170..470, y 36..68).
int name_entry_gold_pixels(const std::string& rgb)
{
    if (rgb.size() != 640u * 480u * 3u) return -1;
    int count = 0;
    for (int y = 36; y < 68; y++) {
        for (int x = 170; x < 470; x++) {
            const unsigned char* p = (const unsigned char*)&rgb[((size_t)y * 640 + x) * 3];
            if (p[0] > 190 && p[1] > 150 && p[2] < 110 && p[0] > p[2] + 100) count++;
        }
    }
    return count;
}

// Mean absolute difference of each byte from the picture's mean: 0 for a
// blank picture.
double picture_spread(const std::string& bytes)
{
    if (bytes.empty()) return 0.0;
    double mean = 0.0;
    for (unsigned char c : bytes) mean += c;
    mean /= (double)bytes.size();
    double spread = 0.0;
    for (unsigned char c : bytes) spread += c > mean ? c - mean : mean - c;
    return spread / (double)bytes.size();
}

}  // namespace

class PracticeGameEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
        mGame = std::string(GAME_DIR) + "/game";
        mBoardplay = std::string(GAME_TOOLS_DIR) + "/boardplay";
        if (!exists(mGame) || !exists(mBoardplay)) GTEST_SKIP() << "game or boardplay not built";
        if (!exists(std::string(GAME_DIR) + "/data/UI/game_over/game.txt")) GTEST_SKIP() << "no game data";
        if (system("command -v xdotool >/dev/null 2>&1 && command -v import >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xdotool or ImageMagick's import missing";
    }
    void TearDown() override
    {
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            int status = 0;
            waitpid(mPid, &status, 0);
        }
    }
    void start_game()
    {
        std::string data = std::string(GAME_DIR) + "/data";
        ASSERT_EQ(symlink(data.c_str(), "data"), 0);
        ASSERT_EQ(system("mkdir -p dev/usb && mkfifo dev/usb/oxaio0"), 0);
        mPid = fork();
        if (mPid == 0) {
            setenv("GAME_SYSROOT", mTemp.path().c_str(), 1);
            setenv("GAME_FRAME_LOG", "frames.txt", 1);  // its "mode" lines tell the screens apart
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
            unsetenv("GAME_CABINET");
            if (freopen("stdout.txt", "w", stdout) == nullptr) _exit(126);
            execl(mGame.c_str(), "game", (char*)nullptr);
            _exit(127);
        }
        ASSERT_GT(mPid, 0);
    }
    bool game_running()
    {
        int status = 0;
        if (waitpid(mPid, &status, WNOHANG) == mPid) {
            mPid = -1;
            return false;
        }
        return true;
    }
    bool board(const std::string& script)
    {
        std::string command = "GAME_SYSROOT=" + mTemp.path() + " " + mBoardplay + " --wait 30 -c '" + script + "' 2>&1";
        return system(command.c_str()) == 0;
    }
    // Waits until the file exists and is newer than `after` (nanoseconds).
    bool wait_for_file(const std::string& path, long long after, int ms)
    {
        for (int waited = 0; waited < ms; waited += 100) {
            if (mtime_nsec(path) > after) return true;
            if (!game_running()) return false;
            sleep_ms(100);
        }
        return mtime_nsec(path) > after;
    }
    // One puck: a firm flick, the shot run fast with SELECT held; tried
    // again while the puck is still in the hand. A softer flick would score,
    // but on a loaded machine the game's slow frames make it too weak to
    // leave the hand; the score check below holds for any final score.
    bool throw_puck(int shot, long long after)
    {
        std::string file = "var/shots/temp/shot" + std::to_string(shot) + ".og";
        for (int attempt = 0; attempt < 6; attempt++) {
            if (!board("throw 2000 400; wait 300; press SELECT; hold 2500; release SELECT"))
                return false;
            if (wait_for_file(file, after, 9000)) return true;
        }
        return false;
    }
    // Waits until the file holds the text.
    bool wait_for_text(const std::string& path, const std::string& text, int ms)
    {
        for (int waited = 0; waited < ms; waited += 200) {
            if (read_file(path).find(text) != std::string::npos) return true;
            if (!game_running()) return false;
            sleep_ms(200);
        }
        return false;
    }
    // Swipes of the trackball, one board report each: a swipe is seen only
    // by a frame that falls in its one poll, so the moves are sent several
    // times over and rely on the grid's edges to stop the cursor.
    bool swipe(const std::string& direction, int count)
    {
        const std::string motion = direction == "up"      ? "0 300"
                                   : direction == "right" ? "-300 0"
                                   : direction == "left"  ? "300 0"
                                                          : "0 -300";
        std::string script;
        for (int ii = 0; ii < count; ii++) script += "move " + motion + " 30; wait 100; ";
        return board(script);
    }
    // The game window's id once it appears; "" when it does not or the game ends.
    std::string wait_for_window()
    {
        for (int i = 0; i < 300 && game_running(); i++) {
            const std::string window =
                run_output("xdotool search --pid " + std::to_string(mPid) + " 2>/dev/null | head -1");
            if (!window.empty()) return window;
            sleep_ms(100);
        }
        return "";
    }
    // The modes the game has entered so far, in order (the frame log's
    // "mode NAME T" lines).
    std::vector<std::string> modes()
    {
        std::vector<std::string> names;
        std::istringstream in(read_file("frames.txt"));
        std::string line;
        while (std::getline(in, line)) {
            if (line.compare(0, 5, "mode ") != 0) continue;
            names.push_back(line.substr(5, line.find(' ', 5) - 5));
        }
        return names;
    }
    std::string last_mode()
    {
        std::vector<std::string> names = modes();
        return names.empty() ? std::string() : names.back();
    }
    // Waits until the last mode entered is `name`.
    bool wait_for_mode(const std::string& name, int ms)
    {
        for (int waited = 0; waited < ms; waited += 100) {
            if (last_mode() == name) return true;
            if (!game_running()) return false;
            sleep_ms(100);
        }
        return last_mode() == name;
    }
    // From attract: coins, then SELECT (again while no main menu shows: a
    // press during start-up or a screen change is not taken).
    bool open_main_menu()
    {
        if (!wait_for_mode("attract", 60000)) return false;
        if (!board("wait 1000; coin; coin; coin; wait 500; tap SELECT")) return false;
        for (int attempt = 0; attempt < 4; attempt++) {
            if (wait_for_mode("main_menu", 6000)) return true;
            if (!board("tap SELECT")) return false;
        }
        return wait_for_mode("main_menu", 6000);
    }
    // From attract to the first puck of a practice game on the Lucky 13
    // table, the first items of the menus: SELECT confirms practice, SELECT
    // the table, SELECT skips the loading screen. SELECT is pressed until
    // the practice mode runs, and a few times more for its loading screen
    // (before the throw SELECT does nothing).
    bool start_practice()
    {
        if (!open_main_menu()) return false;
        for (int attempt = 0; attempt < 12 && last_mode() != "practice"; attempt++)
            if (!board("wait 1500; tap SELECT")) return false;
        return wait_for_mode("practice", 5000) && board("wait 2000; tap SELECT; wait 1500; tap SELECT; wait 1500; tap SELECT");
    }
    std::string capture_window(const std::string& window)
    {
        std::string raw = "window.rgb";
        unlink(raw.c_str());
        run_output("import -window " + window + " -depth 8 rgb:" + raw + " 2>/dev/null");
        return read_file(raw);
    }

    TempDirScope mTemp{ "practice-e2e" };
    std::string mGame, mBoardplay;
    pid_t mPid = -1;
};

TEST_F(PracticeGameEndToEnd, CoinsSelectEightPucksGameOverAndBackToAttract)
{
    start_game();
    std::string window;
    for (int i = 0; i < 300 && window.empty(); i++) {
        window = run_output("xdotool search --pid " + std::to_string(mPid) + " 2>/dev/null | head -1");
        if (window.empty()) sleep_ms(100);
        ASSERT_TRUE(game_running()) << "the game ended early";
    }
    ASSERT_FALSE(window.empty()) << "no game window appeared";

    // Three coins of $0.25 pay the $0.75 start; SELECT opens the main menu,
    // where practice and the Lucky 13 table are the first items.
    ASSERT_TRUE(start_practice()) << "no practice game; last mode " << last_mode();

    long long before = -1;
    for (int shot = 1; shot <= 8; shot++) {
        SCOPED_TRACE("shot " + std::to_string(shot));
        ASSERT_TRUE(throw_puck(shot, before)) << "puck " << shot << " was not thrown or did not come to rest";
        before = -1;
        if (shot < 8) sleep_ms(3500);  // the after-shot views, then the next puck in the hand
    }
    for (int shot = 1; shot <= 8; shot++)
        EXPECT_TRUE(exists("var/shots/temp/shot" + std::to_string(shot) + ".og")) << shot;
    for (int shot = 0; shot < 8; shot++)
        EXPECT_TRUE(wait_for_file("var/shots/recent/shot" + std::to_string(shot) + ".og", -1, 2000)) << shot;
    EXPECT_FALSE(exists("var/shots/temp/shot9.og")) << "a practice game throws exactly eight pucks";

    // The results replay the last shot; the player gave no name, so the new
    // high score asks for one on the grid. The cursor starts on DONE: up to
    // the top row, right to its end ("M"), then left to its start ("A").
    bool b_name_entry = false;
    for (int frame = 0; frame < 150 && !b_name_entry; frame++) {
        ASSERT_TRUE(game_running()) << "the game ended";
        b_name_entry = name_entry_gold_pixels(capture_window(window)) > 600;
        if (!b_name_entry) sleep_ms(200);
    }
    ASSERT_TRUE(b_name_entry) << "no name entry after the game";
    ASSERT_TRUE(swipe("up", 12));
    ASSERT_TRUE(swipe("right", 50));
    ASSERT_TRUE(board("tap SELECT 150; wait 300"));
    ASSERT_TRUE(swipe("left", 50));
    ASSERT_TRUE(board("tap SELECT 150; wait 300"));
    run_output("import -window root name_entry.png 2>/dev/null");
    // MENU jumps to DONE, a second MENU accepts.
    ASSERT_TRUE(board("tap MENU 150; wait 400; tap MENU 150"));
    EXPECT_TRUE(wait_for_text("var/hs/lucky13.og", "STRING Name = \"MA\";", 5000))
        << "the name typed was not saved: " << read_file("var/hs/lucky13.og");

    // Then the game-over screen shows.
    int best_gold = 0;
    bool b_game_over_seen = false, b_left_game_over = false;
    double root_spread = 0.0;
    for (int frame = 0; frame < 150 && !b_left_game_over; frame++) {
        ASSERT_TRUE(game_running()) << "the game ended";
        int gold = game_over_gold_pixels(capture_window(window));
        best_gold = std::max(best_gold, gold);
        if (gold > 3000) {
            if (!b_game_over_seen) {
                run_output("import -window root -depth 8 rgb:root.rgb 2>/dev/null; import -window root gameover.png 2>/dev/null");
                root_spread = picture_spread(read_file("root.rgb"));
            }
            b_game_over_seen = true;
        } else if (b_game_over_seen) {
            b_left_game_over = true;
        }
        sleep_ms(200);
    }
    ASSERT_TRUE(b_game_over_seen) << "no game-over screen (most gold pixels " << best_gold << ")";
    EXPECT_GT(root_spread, 5.0) << "the screenshot of the game-over screen is blank";
    EXPECT_TRUE(b_left_game_over) << "the game-over screen did not end";

    // The final score went into the Lucky 13 list on disk, with the shot
    // file that replays the last throw.
    HIGH_SCORE_LIST list = { nullptr, 0 };
    ASSERT_TRUE(high_score_list_load(&list, "var/hs/lucky13.og")) << read_file("var/hs/lucky13.og");
    EXPECT_EQ(list.mNumScores, 1);
    ASSERT_NE(list.mpScores, nullptr);
    EXPECT_EQ(list.mpScores->mpNext, nullptr);
    const std::string text = read_file("var/hs/lucky13.og");
    EXPECT_NE(text.find("HIGH_SCORE HighScore"), std::string::npos);
    EXPECT_EQ(text.find("HIGH_SCORE HighScore"), text.rfind("HIGH_SCORE HighScore")) << "one entry";
    EXPECT_NE(text.find("INT NumScores = 1;"), std::string::npos);
    int32_t final_score = -1;
    ASSERT_TRUE(final_practice_score(&final_score));
    EXPECT_EQ(list.mpScores->Score, final_score);
    EXPECT_STREQ(list.mpScores->Name, "MA") << "the name typed on the grid";
    EXPECT_NE(list.mpScores->ShotFilename[0], '\0');
    SHOT shot;
    EXPECT_TRUE(shot_simulator_load_shot(&shot, (std::string("var/shots/") + list.mpScores->ShotFilename).c_str()))
        << list.mpScores->ShotFilename;
    MEM_FREE(list.mpScores);

    // Back in attract a new game starts: coins, SELECT and a throw write the
    // first shot file again.
    sleep_ms(1500);
    long long first_shot = mtime_nsec("var/shots/temp/shot1.og");
    ASSERT_TRUE(start_practice()) << "no practice game; last mode " << last_mode();
    EXPECT_TRUE(throw_puck(1, first_shot)) << "no new game started after the game-over screen";
    EXPECT_TRUE(game_running());
}

// Steering a sliding puck: the same flick, then the trackball rolled to one
// side while the puck slides, curves the puck that way; rolled to the other
// side it ends on the other side of the table's centre line.
TEST_F(PracticeGameEndToEnd, RollingTheTrackballSteersTheSlidingPuck)
{
    start_game();
    ASSERT_TRUE(start_practice()) << "no practice game; last mode " << last_mode();

    // The second puck is thrown softer, so that it stops short of the first.
    float rest_x[2] = {0.0f, 0.0f};
    const char* throws[2] = {"throw 1650 400; wait 50; move 3000 0 1500", "throw 1500 400; wait 50; move -3000 0 1500"};
    for (int shot = 1; shot <= 2; shot++) {
        SCOPED_TRACE("shot " + std::to_string(shot));
        std::string file = "var/shots/temp/shot" + std::to_string(shot) + ".og";
        bool b_thrown = false;
        for (int attempt = 0; attempt < 6 && !b_thrown; attempt++) {
            ASSERT_TRUE(board(throws[shot - 1]));
            b_thrown = wait_for_file(file, -1, 12000);
        }
        ASSERT_TRUE(b_thrown) << "puck " << shot << " was not thrown or did not come to rest";
        SHOT_SIMULATOR sim;
        shot_simulator_init(RULES_LUCKY13, &sim);
        ASSERT_TRUE(shot_simulator_load_state(&sim, file.c_str()));
        ASSERT_EQ(sim.mCurrentState.mNumPucks, shot);
        rest_x[shot - 1] = sim.mCurrentState.Puck[shot - 1].Pose.mPos.mX;
        if (shot == 1) sleep_ms(3500);  // the after-shot views, then the next puck in the hand
    }
    EXPECT_LT(rest_x[0] * rest_x[1], 0.0f) << "steered pucks at x " << rest_x[0] << " and " << rest_x[1];
    EXPECT_GT(std::fabs(rest_x[0] - rest_x[1]), 0.03f) << "steered pucks at x " << rest_x[0] << " and " << rest_x[1];
}

// Through the menus as a player would: SELECT with credit opens game select;
// rolling down six times stops at two players (versus remote and tournament
// are dimmed, with no lobby and no tournament, and the list does not wrap);
// in table select six rolls down stop at the last table, Beginner. The game
// that starts is a two-player versus game on the Beginner table. (Rolls run
// into the ends of the lists, so a roll the trackball's swipe reading drops
// on a busy machine changes nothing.)
TEST_F(PracticeGameEndToEnd, MenusSkipDimmedItemsAndStartATwoPlayerGameOnTheChosenTable)
{
    start_game();
    ASSERT_TRUE(open_main_menu()) << "no main menu; last mode " << last_mode();
    sleep_ms(2500);  // the fade into game select
    const char* const kDown = "move 0 -400 120; wait 1000";
    std::string menus;
    for (int ii = 0; ii < 6; ii++) menus += std::string(kDown) + "; ";
    menus += "tap SELECT; wait 3500; ";  // two players: the table select
    for (int ii = 0; ii < 6; ii++) menus += std::string(kDown) + "; ";
    menus += "tap SELECT";  // Beginner
    ASSERT_TRUE(board(menus));
    bool b_left = false;
    for (int waited = 0; waited < 15000 && !b_left; waited += 250) {
        b_left = last_mode() != "main_menu";
        if (!b_left) sleep_ms(250);
    }
    ASSERT_TRUE(b_left) << "no game started";
    const std::vector<std::string> seen = modes();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[seen.size() - 3], "attract");
    EXPECT_EQ(seen[seen.size() - 2], "main_menu");
    EXPECT_NE(seen[seen.size() - 1], "practice") << "two players is a versus game";
    EXPECT_NE(seen[seen.size() - 1], "attract");
    ASSERT_TRUE(board("wait 2500; tap SELECT; wait 1500; tap SELECT"));  // past the loading screen

    // The left player's first puck: its end state is on the Beginner table.
    std::string file = "var/shots/temp/shot1.og";
    bool b_thrown = false;
    for (int attempt = 0; attempt < 6 && !b_thrown; attempt++) {
        ASSERT_TRUE(board("throw 2000 400; wait 300; press SELECT; hold 2500; release SELECT"));
        b_thrown = wait_for_file(file, -1, 9000);
    }
    ASSERT_TRUE(b_thrown) << "the puck was not thrown or did not come to rest";
    SHOT_SIMULATOR sim;
    shot_simulator_init(RULES_LUCKY13, &sim);
    ASSERT_TRUE(shot_simulator_load_state(&sim, file.c_str()));
    EXPECT_EQ(sim.mCurrentState.Table.Rules, RULES_BEGINNER) << read_file(file);
}

// A versus game against the computer through the menus: versus computer
// (one roll down), the last opponent (rolls into the end of the list), and
// the table select left alone until its countdown confirms the highlighted
// table (Lucky 13). The versus mode then runs (it does not hand back to
// attract).
TEST_F(PracticeGameEndToEnd, MenusStartAVersusGameAndTheIdleCountdownConfirms)
{
    start_game();
    ASSERT_TRUE(open_main_menu()) << "no main menu; last mode " << last_mode();
    sleep_ms(2500);  // the fade into game select
    std::string menus = "move 0 -400 120; wait 1200; tap SELECT; wait 3500; ";
    for (int ii = 0; ii < 9; ii++) menus += "move 0 -400 120; wait 1000; ";
    ASSERT_TRUE(board(menus + "tap SELECT"));
    sleep_ms(2000);
    EXPECT_EQ(last_mode(), "main_menu") << "still choosing: the table select waits";
    // The table select's countdown: 30 s, then the game starts by itself.
    bool b_left = false;
    for (int waited = 0; waited < 45000 && !b_left; waited += 250) {
        ASSERT_TRUE(game_running());
        b_left = last_mode() != "main_menu";
        if (!b_left) sleep_ms(250);
    }
    ASSERT_TRUE(b_left) << "the countdown did not start the game";
    const std::string versus = last_mode();
    EXPECT_NE(versus, "practice");
    // The versus game runs: it does not hand back to attract.
    sleep_ms(8000);
    EXPECT_TRUE(game_running());
    EXPECT_EQ(last_mode(), versus) << "the versus game ended at once";
    EXPECT_NE(last_mode(), "attract");
}

// A local competition from its agreement to its saved entry: the operator's
// settings run a competition now; three coins, SELECT, the tournament item
// of game select, YES on the agreement,
// a swiped player card fills the name and PIN, MENU starts the tournament
// game on the competition's table, eight pucks, and the score is the
// competition's entry of the card's player.
TEST_F(PracticeGameEndToEnd, ATournamentGameFromTheAgreementToItsSavedEntry)
{
    const char* p_track1 = "B4111111111111111^DOE/JOHN Q^2512101000000";
    const char* p_track2 = "4111111111111111=0912101000000";
    // The settings: a local competition from an hour ago to tomorrow, 0.75 to enter.
    nonvol_set_defaults(true);
    const uint32_t now = (uint32_t)time(nullptr);
    g_nonvol.free = 0;
    g_nonvol.cenab = 1;
    *nonvol_comp_word(&g_nonvol, NONVOL_COMP_PRIZE_TYPE) = 1;
    *nonvol_comp_word(&g_nonvol, NONVOL_COMP_TABLE) = RULES_LUCKY13;
    *nonvol_comp_word(&g_nonvol, NONVOL_COMP_START) = now - 3600;
    *nonvol_comp_word(&g_nonvol, NONVOL_COMP_STOP) = now + 86400;
    *nonvol_comp_word(&g_nonvol, NONVOL_COMP_PRICE) = 75;
    snprintf(g_nonvol.compname, sizeof g_nonvol.compname, "HOUSE CUP");
    ASSERT_EQ(mkdir("var", 0755), 0);
    FILE* p_settings = fopen("var/nonvol.bin", "wb");
    ASSERT_NE(p_settings, nullptr);
    ASSERT_EQ(fwrite(&g_nonvol, 1, sizeof g_nonvol, p_settings), sizeof g_nonvol);
    fclose(p_settings);
    // The card's player, known locally.
    CcCardStruct card;
    ASSERT_TRUE(cc_card_build(p_track1, p_track2, &card));
    PLAYER_INFO_REC player;
    memset(&player, 0, sizeof player);
    player.mId = -2;
    snprintf(player.mName, sizeof player.mName, "JOHNNY");
    snprintf(player.mPin, sizeof player.mPin, "4321");
    player.mColor = 3;
    player.mDecal = 2;
    ASSERT_TRUE(player_info_file_append(PLAYER_LOCAL_INFO_PATH, &player));
    PLAYER_SIG_REC sig;
    sig.mId = -2;
    memcpy(sig.mSig, card.mSig, sizeof sig.mSig);
    ASSERT_TRUE(player_sig_file_append(PLAYER_LOCAL_SIG_PATH, &sig));
    ASSERT_EQ(system("mkdir -p dev/usb && mkfifo dev/usb/xico"), 0);

    start_game();
    // Game select: six rolls down stop at the tournament (versus remote is
    // dimmed, the list does not wrap); SELECT opens the agreement.
    ASSERT_TRUE(open_main_menu()) << "no main menu; last mode " << last_mode();
    sleep_ms(2500);
    std::string menus;
    for (int ii = 0; ii < 6; ii++) menus += "move 0 -400 120; wait 1000; ";
    ASSERT_TRUE(board(menus + "tap SELECT"));
    sleep_ms(3000);
    // The agreement opens on NO: up to YES, SELECT.
    ASSERT_TRUE(board("move 0 400 120; wait 1200; tap SELECT"));
    sleep_ms(2500);
    // The swipe, once the card reader holds its node.
    int reader = -1;
    for (int waited = 0; waited < 10000 && reader < 0; waited += 100) {
        reader = open("dev/usb/xico", O_WRONLY | O_NONBLOCK);
        if (reader < 0) sleep_ms(100);
    }
    ASSERT_GE(reader, 0) << "the card reader never opened its node";
    const std::string swipe = std::string("%T") + p_track1 + "\r;T" + p_track2 + "\r";
    ASSERT_EQ(write(reader, swipe.data(), swipe.size()), (ssize_t)swipe.size());
    close(reader);
    sleep_ms(1000);
    ASSERT_TRUE(board("tap MENU"));
    ASSERT_TRUE(wait_for_mode("practice", 15000)) << "no tournament game; last mode " << last_mode();
    ASSERT_TRUE(board("wait 2000; tap SELECT; wait 1500; tap SELECT; wait 1500; tap SELECT"));  // the loading screen

    long long before = -1;
    for (int shot = 1; shot <= 8; shot++) {
        SCOPED_TRACE("shot " + std::to_string(shot));
        ASSERT_TRUE(throw_puck(shot, before)) << "puck " << shot << " was not thrown or did not come to rest";
        if (shot < 8) sleep_ms(3500);
    }
    const char* p_entries = "var/comp_te_FFFFFFFF.bin";
    ASSERT_TRUE(wait_for_file(p_entries, -1, 15000)) << "no competition entry was saved";
    TOURN_ENTRY entries[4];
    ASSERT_EQ(tourn_entry_file_read_all(p_entries, entries, 4), 1);
    EXPECT_EQ(entries[0].mBoardId, -1);
    EXPECT_EQ(entries[0].mPlayerId, -2);
    EXPECT_EQ(entries[0].mColor, 3);  // the player's stored puck
    EXPECT_EQ(entries[0].mDecal, 2);
    int32_t final_score = -1;
    ASSERT_TRUE(final_practice_score(&final_score));
    EXPECT_EQ(entries[0].mScore, (float)final_score);
    // The paid entry is booked in the competition's state.
    const std::string state = read_file("var/comp.bin");
    ASSERT_EQ(state.size(), 12u);
    int32_t words[3];
    memcpy(words, state.data(), sizeof words);
    EXPECT_EQ(words[0], -1);
    EXPECT_EQ(words[1], 1);
    EXPECT_EQ(words[2], 1);
    const std::string listing =
        run_output(std::string(GAME_TOOLS_DIR) + "/recordcat " + p_entries + " 2>&1");
    EXPECT_NE(listing.find("0: board -1 player -2 score"), std::string::npos) << listing;
    EXPECT_TRUE(game_running());
}

// End to end: whole versus games on the Professional table played to one
// point (GAME_TEST_VS_POINTS), through the same game directory, FIFO and
// boardplay, started through the menus: against computer opponent 0, whose
// throws come from the real opponent code, and between two players on this
// cabinet, both sides thrown from the FIFO. Each ends with the results, the rematch
// offer running out, the game-over screen and the return to attract.
class VersusGameEndToEnd : public PracticeGameEndToEnd {
protected:
    void SetUp() override
    {
        PracticeGameEndToEnd::SetUp();
        setenv("GAME_TEST_VS_POINTS", "1", 1);
        setenv("GAME_FRAME_LOG", "frames.txt", 1);
    }
    void TearDown() override
    {
        PracticeGameEndToEnd::TearDown();
        unsetenv("GAME_TEST_VS_POINTS");
        unsetenv("GAME_FRAME_LOG");
    }
    // The position of the line "mode NAME" in the frame log after `from`, or npos.
    size_t mode_seen(const std::string& name, size_t from = 0)
    {
        return read_file("frames.txt").find("mode " + name + " ", from);
    }
    bool wait_for_mode(const std::string& name, size_t from, int ms)
    {
        for (int waited = 0; waited < ms; waited += 100) {
            if (mode_seen(name, from) != std::string::npos) return true;
            if (!game_running()) return false;
            sleep_ms(100);
        }
        return mode_seen(name, from) != std::string::npos;
    }
    // One round: the side that throws first takes the odd shots. The left
    // side throws from the FIFO; the right side too when `b_right_from_fifo`,
    // else the computer throws for it. Each throw is run fast with SELECT
    // held. True when all eight came to rest.
    bool play_round(const std::string& flick, bool b_left_first, bool b_right_from_fifo)
    {
        for (int shot = 1; shot <= 8; shot++) {
            SCOPED_TRACE("shot " + std::to_string(shot));
            std::string file = "var/shots/temp/shot" + std::to_string(shot) + ".og";
            const bool b_left = (shot % 2 == 1) == b_left_first;
            if (b_left || b_right_from_fifo) {
                bool b_thrown = wait_for_file(file, mRoundStart, 100);
                for (int attempt = 0; attempt < 6 && !b_thrown; attempt++) {
                    if (!board(flick + "; wait 300; press SELECT; hold 2500; release SELECT")) return false;
                    b_thrown = wait_for_file(file, mRoundStart, 9000);
                }
                if (!b_thrown) {
                    ADD_FAILURE() << "shot " << shot << ": the flick was not thrown";
                    return false;
                }
            } else {
                // The computer aims and throws; SELECT held runs it fast. A
                // busy machine may take its time.
                if (!board("press SELECT; hold 3000; release SELECT")) return false;
                if (!wait_for_file(file, mRoundStart, 90000)) {
                    ADD_FAILURE() << "shot " << shot << ": the computer did not throw";
                    return false;
                }
            }
            if (shot < 8) sleep_ms(3000);  // the after-shot views, then the next puck in the hand
        }
        return true;
    }
    // Plays rounds until the game-over screen follows the results; a round
    // without points reverses the order and plays another (at most three).
    void play_to_the_end(const std::string& flick, bool b_right_from_fifo)
    {
        bool b_over = false;
        for (int round = 0; round < 3 && !b_over; round++) {
            SCOPED_TRACE("round " + std::to_string(round + 1));
            const bool b_left_first = round % 2 == 0;
            ASSERT_TRUE(play_round(flick, b_left_first, b_right_from_fifo));
            mRoundStart = mtime_nsec("var/shots/temp/shot8.og");
            // The results, the rematch offer (15 s) and the game-over screen,
            // or the first puck of another round.
            bool b_tried_throw = false;
            for (int waited = 0; waited < 45000 && !b_over; waited += 500) {
                b_over = mode_seen("game_over") != std::string::npos;
                if (mtime_nsec("var/shots/temp/shot1.og") > mRoundStart) break;
                if (!b_over && waited >= 12000 && !b_left_first && !b_tried_throw) {
                    // The left side would open the next round: one flick tells.
                    ASSERT_TRUE(board(flick + "; wait 300; press SELECT; hold 2500; release SELECT"));
                    b_tried_throw = true;
                }
                ASSERT_TRUE(game_running());
                sleep_ms(500);
            }
        }
        ASSERT_TRUE(b_over) << "no game-over screen after the game";
        size_t over = mode_seen("game_over");
        EXPECT_TRUE(wait_for_mode("attract", over, 15000)) << "no return to attract";
    }
    // The team of each puck of the last end state.
    void count_final_pucks(int* p_left, int* p_right)
    {
        *p_left = *p_right = 0;
        SHOT_SIMULATOR sim;
        shot_simulator_init(RULES_PROFESSIONAL, &sim);
        ASSERT_TRUE(shot_simulator_load_state(&sim, "var/shots/temp/shot8.og"));
        ASSERT_EQ(sim.mCurrentState.mNumPucks, 8);
        for (int ii = 0; ii < 8; ii++) {
            if (sim.mCurrentState.Puck[ii].Team == TEAM_LEFT) (*p_left)++;
            if (sim.mCurrentState.Puck[ii].Team == TEAM_RIGHT) (*p_right)++;
        }
    }
    // Through the menus: the game-select item (1 versus computer, 2 two
    // players), the first opponent, the Professional table (the fourth),
    // then SELECT past the loading screen.
    bool start_versus(int item)
    {
        if (!PracticeGameEndToEnd::open_main_menu()) return false;
        sleep_ms(2500);  // the fade into game select
        std::string menus;
        for (int ii = 0; ii < item; ii++) menus += "move 0 -400 120; wait 1200; ";
        menus += "tap SELECT; wait 3000; ";
        if (item == 1) menus += "tap SELECT; wait 3000; ";  // the first opponent
        for (int ii = 0; ii < 3; ii++) menus += "move 0 -400 120; wait 1200; ";
        menus += "tap SELECT";
        if (!board(menus) || !wait_for_mode("versus", 0, 15000)) return false;
        return board("wait 2000; tap SELECT; wait 1500; tap SELECT");
    }
    long long mRoundStart = -1;
};

TEST_F(VersusGameEndToEnd, AgainstOpponentZeroToItsEndThenBackToAttract)
{
    start_game();
    ASSERT_TRUE(start_versus(1)) << read_file("frames.txt");
    sleep_ms(1000);
    // Hard flicks off the far end: the player scores nothing, the computer wins.
    play_to_the_end("throw 4000 300", false);
    int left = 0, right = 0;
    count_final_pucks(&left, &right);
    EXPECT_EQ(left, 4);
    EXPECT_EQ(right, 4) << "the computer threw its four pucks";
    for (int shot = 0; shot < 8; shot++)
        EXPECT_TRUE(exists("var/shots/recent/shot" + std::to_string(shot) + ".og")) << shot;
    EXPECT_EQ(mode_seen("congratulations"), std::string::npos);
    EXPECT_TRUE(game_running());
}

TEST_F(VersusGameEndToEnd, TwoPlayersBothThrowingFromTheFifoToTheEndThenBackToAttract)
{
    start_game();
    ASSERT_TRUE(start_versus(2)) << read_file("frames.txt");
    sleep_ms(1000);
    play_to_the_end("throw 1650 400", true);
    int left = 0, right = 0;
    count_final_pucks(&left, &right);
    EXPECT_EQ(left, 4);
    EXPECT_EQ(right, 4);
    for (int shot = 0; shot < 8; shot++)
        EXPECT_TRUE(exists("var/shots/recent/shot" + std::to_string(shot) + ".og")) << shot;
    // The players' shots were offered to the best and worst shot records, with their shot files.
    EXPECT_NE(run_output("ls var/shots/ | grep -c '^shot[0-9]*\\.og$'"), "0");
    EXPECT_TRUE(game_running());
}

// The service menu through the board: TEST opens it on EXIT; DOWN twice
// reaches CABINET SETUP, whose PRICING SETUP (four DOWN from EXIT) opens the
// CREDIT MENU; "Units to
// Start" is stepped from $0.75 to $0.80 (SELECT held, trackball RIGHT); MENU
// three times leaves to attract, which saves the settings.
TEST_F(PracticeGameEndToEnd, ServiceMenuChangesThePriceAndSavesIt)
{
    start_game();
    // A positive DY swipes UP, a negative one DOWN; a negative DX swipes RIGHT.
    // 300 counts make one swipe of 200 units at the factory scale (0.80);
    // after a second the swipe baseline follows the ball, so that what is
    // left over never adds a swipe.
    const std::string down = "move 0 -300 150; wait 1100; ", up = "move 0 300 150; wait 1100; ";
    std::string script = "wait 4000; tap TEST; wait 1200; " + down + down + "tap SELECT; wait 500; ";
    for (int i = 0; i < 4; i++) script += down;  // EXIT wraps to LOCATION INFO, then on to PRICING SETUP
    script += "tap SELECT; wait 500; ";
    for (int i = 0; i < 4; i++) script += down;  // EXIT wraps to Free Play, then on to Units to Start
    script += "press SELECT; wait 200; move -300 0 150; wait 300; release SELECT; wait 300; ";
    script += "tap MENU; wait 400; tap MENU; wait 400; tap MENU; wait 1500";
    ASSERT_TRUE(board(script));
    ASSERT_TRUE(game_running());
    bool b_saved = false;
    for (int waited = 0; waited < 5000 && !b_saved; waited += 100) {
        std::string settings = read_file("var/nonvol.bin");
        if (settings.size() == sizeof g_nonvol) {
            memcpy(&g_nonvol, settings.data(), sizeof g_nonvol);
            b_saved = g_nonvol.centscredit == 80;
        }
        if (!b_saved) sleep_ms(100);
    }
    EXPECT_TRUE(b_saved) << "Units to Start saved as " << g_nonvol.centscredit << " cents";
    EXPECT_EQ(g_nonvol.centscontinue, 50u) << "only the chosen setting changed";
    EXPECT_EQ(g_nonvol.chute[0], 25u);
}

// Pixels of the 640 by 480 capture (y down) in the box that pass the test.
template <typename Test>
int count_pixels(const std::string& rgb, int x0, int y0, int x1, int y1, Test test)
{
    if (rgb.size() != 640u * 480u * 3u) return -1;
    int count = 0;
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) {
            const unsigned char* p = (const unsigned char*)&rgb[((size_t)y * 640 + x) * 3];
            if (test(p[0], p[1], p[2])) count++;
        }
    }
    return count;
}

TEST_F(PracticeGameEndToEnd, DiagnosticScreensThroughTheServiceMenu)
{
    // The outside updater ran before the game: its segments wait under this
    // test's own keys (the game inherits them) and go at the end.
    UpdaterShmScope shm;
    ASSERT_EQ(shm.run_updater("--connected --ago 90 --download --file data/venues.og --total 8000 --done 2000"), 0);
    start_game();
    const std::string window = wait_for_window();
    ASSERT_FALSE(window.empty()) << "no game window appeared";
    auto red = [](int r, int g, int b) { return r > 200 && g < 60 && b < 60; };
    auto lit_green = [](int r, int g, int b) { return g > 200 && r < 120 && b < 120; };
    // The menu's arrow stands left of item i's line (y 73 + 28 i, y down),
    // further left than any item's text. A swipe can fall between two frames
    // on a loaded machine, so the cursor is moved one swipe at a time until
    // the arrow is seen on the item.
    auto arrow_row = [&]() {
        const std::string shot = capture_window(window);
        if (shot.size() != 640u * 480u * 3u) return -1;
        int lefts[12];
        for (int item = 0; item < 12; item++) {
            const int y = 73 + 28 * item;
            lefts[item] = 640;
            for (int yy = y - 4; yy <= y + 4; yy++) {
                for (int x = 0; x < 320; x++) {
                    const unsigned char* p = (const unsigned char*)&shot[((size_t)yy * 640 + x) * 3];
                    if (p[0] > 230 && p[1] > 230 && p[2] > 230) {
                        if (x < lefts[item]) lefts[item] = x;
                        break;
                    }
                }
            }
        }
        int best = -1;
        for (int item = 0; item < 12; item++) {
            if (lefts[item] < 640 && (best < 0 || lefts[item] < lefts[best])) best = item;
        }
        if (best < 0) return -1;
        for (int item = 0; item < 12; item++) {
            if (item != best && lefts[item] < 640 && lefts[item] < lefts[best] + 10) return -1;
        }
        return best;
    };
    auto choose = [&](int item) {
        for (int tries = 0; tries < 40; tries++) {
            if (arrow_row() == item) return board("tap SELECT; wait 800");
            if (!board("move 0 -300 150; wait 1100")) return false;
        }
        return false;
    };
    // TEST opens the menu: DIAGNOSTICS (3), MONITOR TEST (1), RED (4).
    ASSERT_TRUE(wait_for_mode("attract", 60000));
    ASSERT_TRUE(board("wait 1500; tap TEST; wait 1500"));
    ASSERT_TRUE(choose(3));
    ASSERT_TRUE(choose(1));
    ASSERT_TRUE(choose(4));
    std::string rgb = capture_window(window);
    run_output("import -window root monitor_red.png 2>/dev/null");
    EXPECT_GT(count_pixels(rgb, 0, 0, 640, 480, red), 640 * 480 * 9 / 10) << "RED fills the screen";

    // Any switch returns to MONITOR TEST; MENU back to the diagnostics, then
    // CONTROL PANEL TEST (one down) with COMM held lights its button.
    ASSERT_TRUE(board("tap SELECT; wait 600"));
    rgb = capture_window(window);
    EXPECT_LT(count_pixels(rgb, 0, 0, 640, 480, red), 640 * 48) << "the menu again";
    ASSERT_TRUE(board("tap MENU; wait 800"));
    ASSERT_TRUE(choose(2));
    ASSERT_TRUE(board("press COMM; wait 800"));
    rgb = capture_window(window);
    run_output("import -window root control_test.png 2>/dev/null");
    // COMM's button sits at (270, 400) with y up: (238..302, 48..112) down.
    const int comm_green = count_pixels(rgb, 238, 48, 302, 112, lit_green);
    const int camera_green = count_pixels(rgb, 58, 48, 122, 112, lit_green);
    EXPECT_GT(comm_green, 800) << "COMM held shows the lit button";
    EXPECT_LT(camera_green, 50) << "CAMERA not yet seen";
    // Held MENU (more than a second) leaves; then UPDATE STATUS, four down.
    ASSERT_TRUE(board("release COMM; wait 300; press MENU; wait 1800; release MENU; wait 800"));
    ASSERT_TRUE(choose(6));
    sleep_ms(500);
    run_output("import -window root update_status.png 2>/dev/null");
    ASSERT_TRUE(game_running());
    // The game attached the updater's segments.
    const int id = shmget((key_t)updater_shm_key(UPDATE_PROGRESS_SHM), 0, 0);
    ASSERT_GE(id, 0);
    struct shmid_ds info;
    ASSERT_EQ(shmctl(id, IPC_STAT, &info), 0);
    EXPECT_GE(info.shm_nattch, 1u) << "the game holds the progress segment";
    rgb = capture_window(window);
    // The transfer line and the texts are white on the grey: the screen is
    // not the menu's list (no arrow) and shows text in its upper half.
    EXPECT_GT(count_pixels(rgb, 40, 60, 600, 200, [](int r, int g, int b) { return r > 230 && g > 230 && b > 230; }),
              200)
        << "the update lines";
    const char* p_keep = getenv("GAME_TEST_KEEP_SHOTS");
    if (p_keep != nullptr) {
        run_output(std::string("cp monitor_red.png control_test.png update_status.png ") + p_keep + " 2>/dev/null");
    }
}
