// Frame time clamp and the fixed-tick accumulator of the main loop.
#include "game/app/main.h"

#include "foundation/lib_timer.h"
#include "game/app/main_frame.h"

// Bounds a frame's measured time and turns elapsed seconds into fixed simulation ticks, carrying
// the remainder between frames in the caller's accumulator.
uint32_t main_clamp_frame_usec(uint64_t frame_usec)
{
    static uint32_t sFrameClampUsec = 0;
    if (sFrameClampUsec == 0) sFrameClampUsec = timer_sec_to_usec(FRAME_TIME_MAX);
    if (frame_usec >= sFrameClampUsec) return sFrameClampUsec;
    return (uint32_t)frame_usec;
}

int main_run_fixed_ticks(float* p_accumulator, float dt, void (*p_latch)(void), void (*p_tick)(float))
{
    const float tick = TICK_SECONDS;
    int ticks = 1;
    *p_accumulator += dt;
    // This tick runs unlatched even when dt is short, which can leave the accumulator negative.
    // From zero, 0.04 s gives two ticks and leaves about 0.0067 s.
    p_tick(tick);
    *p_accumulator -= tick;
    while (*p_accumulator >= tick) {
        p_latch();
        p_tick(tick);
        *p_accumulator -= tick;
        ticks++;
    }
    return ticks;
}
