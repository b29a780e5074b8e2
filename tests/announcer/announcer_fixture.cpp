// The announcer test helpers.
#include "tests/announcer/announcer_fixture.h"

namespace announcer_test {

// One shared player, because the announcer takes plain function pointers that cannot carry an
// object of their own.
FakePlayer& fake()
{
    static FakePlayer sFake;
    return sFake;
}

static SoundHandle fake_play_file(const char* p_path, float volume)
{
    FakePlayer& player = fake();
    if (player.mbFail) return SOUND_FILE_FAILED;
    // Gives 2 when the previous clip still has ticks left, so mMostAtOnce tells a test whether two
    // clips ever overlapped.
    int at_once = player.mPlaying != SOUND_HANDLE_NONE && player.mTicksLeft > 0 ? 2 : 1;
    if (at_once > player.mMostAtOnce) player.mMostAtOnce = at_once;
    SoundHandle handle = player.mNextHandle++;
    player.mStarted.push_back({p_path, volume, player.mNowUsec, handle});
    player.mPlaying = handle;
    player.mTicksLeft = player.mClipTicks;
    return handle;
}

static bool fake_is_playing(SoundHandle handle)
{
    FakePlayer& player = fake();
    // Only the clip started last can be playing; an older handle gives false even if its ticks had
    // not run out.
    return handle == player.mPlaying && player.mTicksLeft > 0;
}

static uint64_t fake_now(void) { return fake().mNowUsec; }

static std::vector<std::string>& queued_clips()
{
    static std::vector<std::string> sClips;
    return sClips;
}
static void clip_hook(const char* p_path) { queued_clips().push_back(p_path); }

AnnouncerScope::AnnouncerScope()
{
    // A fresh player before it is installed, so no clock, handle or failure flag carries over from
    // an earlier test.
    fake() = FakePlayer();
    AnnouncerPlayer player = {fake_play_file, fake_is_playing, fake_now};
    announcer_set_player(&player);
    announcer_set_clip_hook(clip_hook);
    announcer_set_game_hooks(nullptr);
    announcer_enable();
    announcer_reset();
    // Comes last, to drop anything the hook collected during the setup above.
    queued_clips().clear();
}

AnnouncerScope::~AnnouncerScope()
{
    announcer_reset();
    announcer_set_clip_hook(nullptr);
    announcer_set_player(nullptr);
    announcer_set_game_hooks(nullptr);
    announcer_enable();
}

std::vector<std::string> AnnouncerScope::take_queued()
{
    std::vector<std::string> clips;
    // The swap empties the shared list, so each call returns only the clips queued since the one
    // before.
    clips.swap(queued_clips());
    return clips;
}

void AnnouncerScope::pump(int ticks)
{
    for (int tt = 0; tt < ticks; tt++) {
        FakePlayer& player = fake();
        player.mNowUsec += ANNOUNCER_PUMP_USEC;
        // Clock and clip advance before the announcer runs, so a clip of 1 tick has already ended
        // when the next pump asks.
        if (player.mTicksLeft > 0) player.mTicksLeft--;
        announcer_pump();
    }
}

std::deque<float>& ScriptedRandom::frands()
{
    static std::deque<float> sValues;
    return sValues;
}

std::deque<uint32_t>& ScriptedRandom::mods()
{
    static std::deque<uint32_t> sValues;
    return sValues;
}

float ScriptedRandom::frand()
{
    std::deque<float>& values = frands();
    if (values.empty()) return 0.0f;
    float value = values.front();
    // The last value stays and repeats: a script of 0.2, 0.7 gives 0.2, 0.7, 0.7 and so on.
    if (values.size() > 1) values.pop_front();
    return value;
}

uint32_t ScriptedRandom::rand_mod(uint32_t n)
{
    std::deque<uint32_t>& values = mods();
    uint32_t value = values.empty() ? 0 : values.front();
    if (values.size() > 1) values.pop_front();
    // A script value is reduced to the range asked for, so 7 with n 5 gives 2; n 0 gives 0 instead
    // of dividing by zero.
    return n == 0 ? 0 : value % n;
}

ScriptedRandom::ScriptedRandom()
{
    frands().clear();
    mods().clear();
    AnnouncerRandom random = {frand, rand_mod};
    announcer_set_random(&random);
}

ScriptedRandom::~ScriptedRandom() { announcer_set_random(nullptr); }

std::vector<std::string>& TraceTexts::texts()
{
    static std::vector<std::string> sTexts;
    return sTexts;
}

static void trace_hook(const char* p_text) { TraceTexts::texts().push_back(p_text); }

// Keeps the hook that was installed before and puts it back at the end, so these scopes can be
// nested; the list of texts is shared, though, and the inner scope clears it.
TraceTexts::TraceTexts() : mpPrevious(announcer_set_trace_hook(trace_hook)) { texts().clear(); }
TraceTexts::~TraceTexts() { announcer_set_trace_hook(mpPrevious); }

}  // namespace announcer_test
