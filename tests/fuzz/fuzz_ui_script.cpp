// libFuzzer target for the UI element script reader: every input is read as
// a script; loading, every state and a run of updates must finish with the
// element's state and every track's key in range.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <unistd.h>

#include "game/ui/ui_element.h"
#include "tests/fuzz/fuzz_memfile.h"

static SoundHandle fuzz_play(int, int, float) { return 1; }
static void fuzz_stop(SoundHandle) {}
static const UiElementSoundOps sFuzzSound = { fuzz_play, fuzz_stop };

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_data, size_t size)
{
    static bool sbReady = false;
    if (!sbReady) {
        fuzz_enter_private_dir();  // removed again when the run ends
        ui_element_set_sound_ops(&sFuzzSound);
        sbReady = true;
    }
    FILE* p_file = fopen("script.txt", "wb");
    if (p_file == nullptr) abort();
    fwrite(p_data, 1, size, p_file);
    fclose(p_file);

    static UiElement sElement;
    ui_element_load(&sElement, 0, 0, 1, 1, 1, 1, 1, 1, "script.txt", UI_STATE_ENTERING, 1, 0, 0);
    for (int state = 0; state < UI_NUM_STATES; state++) {
        ui_element_set_state(&sElement, state, true);
        for (int ii = 0; ii < 3; ii++) ui_element_update(&sElement);
        if (sElement.mCurrentState < 0 || sElement.mCurrentState >= UI_NUM_STATES) abort();
        for (const UiStateBlock& block : sElement.mStates) {
            for (const UiTrack* p_track : { &block.mPosition, &block.mScale, &block.mColor }) {
                if (p_track->mCurrentKey < 0 || p_track->mCurrentKey > 3) abort();
            }
        }
    }
    return 0;
}
