// Shared by the device tests: a fake wall clock, a fake desk (keys, mouse
// buttons, cursor) and a fixture that puts every controls module back to
// its state at load around each test.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "devices/cctalk.h"
#include "devices/coins.h"
#include "devices/controls.h"
#include "devices/credits.h"
#include "devices/ioboard.h"
#include "devices/trackball.h"
#include "foundation/lib_timer.h"
#include "foundation/mono_clock.h"
#include "platform/pci.h"
#include "tests/support/temp_dir.h"

namespace devtest {

// A temporary cabinet root for the board's device node: GAME_SYSROOT points
// at a fresh folder with dev/usb and var while it lives (the current folder
// too), and is put back as it was when it goes.
class BoardSysroot {
public:
    explicit BoardSysroot(const char* p_name) : mDir(p_name)
    {
        const char* p_old = getenv("GAME_SYSROOT");
        mbHadSysroot = p_old != nullptr;
        if (mbHadSysroot) mOldSysroot = p_old;
        setenv("GAME_SYSROOT", mDir.path().c_str(), 1);
        mkdir("dev", 0755);
        mkdir("dev/usb", 0755);
        mkdir("var", 0755);
    }
    ~BoardSysroot()
    {
        if (mbHadSysroot) setenv("GAME_SYSROOT", mOldSysroot.c_str(), 1);
        else unsetenv("GAME_SYSROOT");
    }
    const std::string& path() const { return mDir.path(); }
    // The board's node n under the root.
    std::string node(int n) const { return mDir.path() + "/dev/usb/oxaio" + std::to_string(n); }

private:
    TempDirScope mDir;
    bool mbHadSysroot = false;
    std::string mOldSysroot;
};

inline std::atomic<uint64_t> gFakeUsec{1000000000000ull};
inline uint64_t fake_usec(void) { return gFakeUsec.load(); }
inline void advance_usec(uint64_t usec) { gFakeUsec.fetch_add(usec); }

// The desk: keys by GLFW 3 code, mouse buttons, the cursor.
inline std::atomic<bool> gKeys[512];
inline std::atomic<bool> gButtons[8];
inline std::atomic<bool> gCursorInside{false};
inline std::atomic<double> gCursorX{0.0};
inline std::atomic<double> gCursorY{0.0};

inline bool fake_key(int key) { return key >= 0 && key < 512 && gKeys[key].load(); }
inline bool fake_button(int button) { return button >= 0 && button < 8 && gButtons[button].load(); }
inline bool fake_cursor(double* p_x, double* p_y)
{
    if (!gCursorInside.load()) return false;
    *p_x = gCursorX.load();
    *p_y = gCursorY.load();
    return true;
}
// Presses as the window's event callbacks count them.
inline std::atomic<uint32_t> gKeyPresses[512];
inline std::atomic<uint32_t> gButtonPresses[8];
inline uint32_t fake_key_presses(int key) { return key >= 0 && key < 512 ? gKeyPresses[key].load() : 0; }
inline uint32_t fake_button_presses(int button) { return button >= 0 && button < 8 ? gButtonPresses[button].load() : 0; }
inline const ControlsInput gFakeInput = {fake_key, fake_button, fake_cursor, fake_key_presses, fake_button_presses};
// A key pressed and released again before any poll.
inline void tap_key(int key) { gKeyPresses[key].fetch_add(1); }
inline void tap_button(int button) { gButtonPresses[button].fetch_add(1); }
// A key pressed and held (state and counter, as the window gives them).
inline void press_key(int key)
{
    gKeyPresses[key].fetch_add(1);
    gKeys[key].store(true);
}

inline void clear_desk(void)
{
    for (auto& key : gKeys) key.store(false);
    for (auto& button : gButtons) button.store(false);
    for (auto& count : gKeyPresses) count.store(0);
    for (auto& count : gButtonPresses) count.store(0);
    gCursorInside.store(false);
}

// Polls until `done` holds or `seconds` pass.
inline bool wait_until(const std::function<bool()>& done, double seconds = 5.0)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

inline void reset_all(void)
{
    controls_stop_threads();
    controls_reset();
    coins_reset();
    ioboard_reset();
    credits_forget();
    cctalk_card_unmap();
    pci_set_layer(nullptr);
    trackball_set_x_scale(1.0f);
    trackball_set_y_scale(1.0f);
    clear_desk();
}

}  // namespace devtest

class DevicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        devtest::reset_all();
        timer_set_time_source(devtest::fake_usec);
        mono_clock_set_source(devtest::fake_usec);
        init_master_timer();
        controls_set_input(&devtest::gFakeInput);
        trackball_init();
    }
    void TearDown() override
    {
        devtest::reset_all();
        controls_set_input(nullptr);
        timer_set_time_source(nullptr);
        mono_clock_set_source(nullptr);
    }
    // One polling tick, one sample period later on the fake clock.
    void poll(int count = 1)
    {
        for (int i = 0; i < count; i++) {
            devtest::advance_usec(CONTROLS_POLL_USEC);
            controls_poll();
        }
    }
    // The game clock forward by `msec` (the main loop's update).
    void advance_game_clock(uint64_t msec)
    {
        devtest::advance_usec(msec * 1000u);
        master_timer_update();
    }
};
