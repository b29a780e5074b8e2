// One flick gives one throw: the same recorded flick, played into a stand-in
// board (a FIFO) at the board's report pace through the real board and
// controls threads, replayed ten times while other threads keep every core
// busy, gives launch speeds within a few percent of each other. The spread
// is printed.
#include "tests/devices/devices_fixture.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

// The reports of `throw DY MS` as tools/boardplay plays it: DY counts over MS
// ms in 10 ms reports, fastest first and slowing down to the end.
std::vector<int8_t> flick_reports(long dy, long msec)
{
    const long steps = msec / 10;
    double total_weight = 0.0;
    for (long i = 0; i < steps; i++) total_weight += (double)(steps - i);
    std::vector<int8_t> reports;
    double done = 0.0;
    long sent = 0;
    for (long i = 0; i < steps; i++) {
        done += (double)(steps - i);
        long want = i == steps - 1 ? dy : (long)((double)dy * done / total_weight + 0.5);
        reports.push_back((int8_t)(want - sent));
        sent = want;
    }
    return reports;
}

void sleep_until(struct timespec* p_deadline, long add_nsec)
{
    p_deadline->tv_nsec += add_nsec;
    while (p_deadline->tv_nsec >= 1000000000L) {
        p_deadline->tv_nsec -= 1000000000L;
        p_deadline->tv_sec++;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, p_deadline, nullptr) == EINTR) {
    }
}

class FlickTiming : public ::testing::Test {
protected:
    void SetUp() override
    {
        devtest::reset_all();
        signal(SIGPIPE, SIG_IGN);
        mpRoot = new devtest::BoardSysroot("flick");
        ASSERT_EQ(mkfifo(mpRoot->node(0).c_str(), 0600), 0);
        ioboard_set_retry_usec(20000);
        controls_set_input(&devtest::gFakeInput);
        trackball_init();
        trackball_set_y_scale(-0.80f);  // the factory settings: forward is -y
        init_controls();
        ASSERT_TRUE(devtest::wait_until([&] {
            mWriter = open(mpRoot->node(0).c_str(), O_WRONLY | O_NONBLOCK);
            return mWriter >= 0;
        }));
    }
    void TearDown() override
    {
        if (mWriter >= 0) close(mWriter);
        devtest::reset_all();
        controls_set_input(nullptr);
        trackball_stop();
        delete mpRoot;
    }
    // Plays the reports at the board's pace, then waits for the flick.
    bool play_flick(const std::vector<int8_t>& reports, int32_t* p_vy)
    {
        trackball_reset();
        struct timespec deadline;
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        sleep_until(&deadline, 100000000L);  // a pause before the flick
        for (int8_t dy : reports) {
            const uint8_t report[4] = {0, (uint8_t)dy, 0, 0};
            if (write(mWriter, report, 4) != 4) {
                printf("play_flick: write failed (%s)\n", strerror(errno));
                return false;
            }
            sleep_until(&deadline, (long)IOBOARD_REPORT_USEC * 1000L);
        }
        int32_t vx = 0;
        return devtest::wait_until([&] { return trackball_detect_flick(false, &vx, p_vy); }, 2.0);
    }

    devtest::BoardSysroot* mpRoot = nullptr;
    int mWriter = -1;
};

}  // namespace

TEST_F(FlickTiming, TheSameFlickGivesTheSameSpeedOnABusyMachine)
{
    std::atomic<bool> b_stop{false};
    std::vector<std::thread> spinners;
    const unsigned cores = 4;  // a few spinning threads besides whatever else the machine runs
    for (unsigned i = 0; i < cores; i++) {
        spinners.emplace_back([&] {
            volatile uint64_t n = 0;
            while (!b_stop.load(std::memory_order_relaxed)) n = n + 1;
        });
    }
    // The README's flicks (one that scores, one that goes long) and a softer one.
    struct Flick { long mDy; long mMsec; };
    const Flick flicks[] = {{1680, 400}, {1800, 400}, {1400, 400}};
    for (const Flick& flick : flicks) {
        const std::vector<int8_t> reports = flick_reports(flick.mDy, flick.mMsec);
        std::vector<double> speeds;
        for (int replay = 0; replay < 10; replay++) {
            int32_t vy = 0;
            EXPECT_TRUE(play_flick(reports, &vy)) << "throw " << flick.mDy << " " << flick.mMsec << ", replay "
                                                  << replay << ": no flick seen";
            speeds.push_back(-(double)vy);
        }
        ASSERT_FALSE(speeds.empty());
        const double lo = *std::min_element(speeds.begin(), speeds.end());
        const double hi = *std::max_element(speeds.begin(), speeds.end());
        const double spread = lo > 0.0 ? (hi - lo) / lo : 1.0;
        printf("throw %ld %ld: forward speed %.0f to %.0f raw units/s over 10 replays on %u busy threads "
               "(spread %.1f %%)\n",
               flick.mDy, flick.mMsec, lo, hi, cores, spread * 100.0);
        EXPECT_GT(lo, 0.0);
        // Generous for a loaded machine; an unloaded one gives about 0 to 2 %.
        EXPECT_LE(spread, 0.20) << "throw " << flick.mDy << " " << flick.mMsec;
    }
    b_stop.store(true);
    for (std::thread& t : spinners) t.join();
}
