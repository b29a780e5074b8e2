// Every clip that any phrase, builder or event call can name exists in the
// data the data kit built, in the form the sound loader plays and within its
// length limit; and the voice is the one the data kit was asked for.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "announcer/announcer_events.h"
#include "announcer/announcer_situations.h"
#include "devices/sound_wav.h"
#include "tests/announcer/announcer_fixture.h"
#include "tests/announcer/announcer_rounds.h"

using namespace announcer_test;

namespace {

// The file sound buffer of the sound library.
const uint32_t kMaxClipSamples = 524288;

TEAM_COLOR sColors[2] = {RED, BLUE};
TEAM_COLOR walk_team_color(int team) { return sColors[team == TEAM_RIGHT ? 1 : 0]; }

struct ClipWalk {
    AnnouncerScope mScope;
    ScriptedRandom mRandom;
    std::set<std::string> mClips;

    ClipWalk()
    {
        AnnouncerGameHooks hooks = {nullptr, walk_team_color};
        announcer_set_game_hooks(&hooks);
    }
    // Runs `fn` once for every value of the random picks (0..9), so that
    // every clip a phrase picks among is named.
    template <typename Fn>
    void each_draw(Fn fn)
    {
        for (uint32_t draw = 0; draw < 10; draw++) {
            mRandom.frands() = {0.0f};
            mRandom.mods() = {draw};
            fn();
            announcer_reset();   // the ring never fills
            collect();
        }
    }
    void collect()
    {
        for (const std::string& clip : mScope.take_queued()) mClips.insert(clip);
    }
};

// The game set-ups walked: people on both sides, and each opponent on
// either side.
std::vector<AnnouncerGame> walk_games(const ROUND* p_round)
{
    std::vector<AnnouncerGame> games;
    for (int left = -1; left < 8; left++) {
        for (int right = -1; right < 8; right++) {
            if (left >= 0 && right >= 0 && left != right) continue;
            AnnouncerGame game = {};
            game.mpRound = p_round;
            game.mOpponent[0] = left;
            game.mOpponent[1] = right;
            game.mGoal = 15;
            games.push_back(game);
        }
    }
    return games;
}

}  // namespace

TEST(AnnouncerClips, EveryClipThatCanBeNamedIsInTheBuiltData)
{
    ClipWalk walk;
    RoundBuilder built(RULES_PYRAMID);
    ROUND* p_round = &built.mRound;
    int count = 0;
    const AnnouncerPhrase* const* p_phrases = announcer_all_phrases(&count);
    ASSERT_GT(count, 80);

    // Every phrase, for every side, colour, opponent, rule set and number.
    for (int color = 0; color < TEAM_COLOR_MAX; color++) {
        sColors[0] = color;
        sColors[1] = (color + 1) % TEAM_COLOR_MAX;
        for (const AnnouncerGame& game : walk_games(p_round)) {
            for (int shooter = 0; shooter < 2; shooter++) {
                p_round->mTeamOnTurn = shooter;
                for (int pp = 0; pp < count; pp++) {
                    for (int rules = 0; rules < RULES_MAX; rules++) {
                        AnnouncerSituation& sit = g_announcer_situation;
                        sit.mTableType = rules;
                        for (int number = 0; number <= 5; number++) {
                            sit.mNeedsNumber = sit.mNeedsToWinNumber = number;
                            sit.mThrownZone = number;
                            sit.mScoringSide = shooter;
                            if (color != 0 && number > 1) continue;   // numbers once are enough
                            walk.each_draw([&]() { announcer_phrase_say(p_phrases[pp], &game, p_round); });
                        }
                    }
                }
            }
        }
    }
    // The phrases that say numbers, scores and standings over their ranges.
    AnnouncerGame game = walk_games(p_round)[0];
    for (int32_t points = 0; points <= 64; points++) {
        for (int32_t total = 0; total <= 70; total += 5) {
            AnnouncerSituation& sit = g_announcer_situation;
            sit.mRoundPoints = points;
            sit.mOldTotals[0] = total;
            sit.mOldTotals[1] = points;
            sit.mNewTotals[0] = total + points;
            sit.mNewTotals[1] = points + total / 2;
            for (const AnnouncerPhrase* p_phrase : {&announcer_table_is_worth, &announcer_table_worth_for,
                                                    &announcer_opens_game, &announcer_tied_score, &announcer_in_lead}) {
                walk.each_draw([&]() { announcer_phrase_say(p_phrase, &game, p_round); });
            }
        }
    }
    for (int32_t goal = -1; goal <= 70; goal++) {
        game.mGoal = goal;
        walk.each_draw([&]() { announcer_phrase_say(&announcer_point_game, &game, p_round); });
    }
    for (int32_t rounds = 0; rounds <= 30; rounds++) {
        game.mRoundsPlayed = rounds;
        walk.each_draw([&]() { announcer_phrase_say(&announcer_round_number, &game, p_round); });
    }
    // The builders over their inputs.
    for (int32_t number = -2; number <= 199; number++) {
        walk.each_draw([&]() {
            announcer_number(number);
            for (int form = 0; form < ANNOUNCER_NUM_NUMBER_FORMS; form++) {
                announcer_number_form(number, (AnnouncerNumberForm)form);
            }
        });
    }
    for (int color = -1; color <= TEAM_COLOR_MAX; color++) {
        walk.each_draw([&]() {
            announcer_color(color);
            announcer_color_final(color);
            announcer_player(color);
            announcer_color_or_player(color);
        });
    }
    for (int opponent = -1; opponent <= 8; opponent++) {
        walk.each_draw([&]() {
            announcer_opponent_name(opponent);
            announcer_opponent_name_final(opponent);
        });
    }
    // The event calls that speak directly, over their inputs.
    for (int32_t place = -1; place <= 12; place++) {
        walk.each_draw([&]() { announcer_high_score(place); });
    }
    for (int32_t points = -1; points <= 64; points++) {
        p_round->mRulePoints = points;
        walk.each_draw([&]() { announcer_table_worth_solo(p_round); });
    }
    for (const AnnouncerGame& each : walk_games(p_round)) {
        for (int32_t left = 0; left <= 20; left += 4) {
            for (int32_t right = 0; right <= 20; right += 3) {
                AnnouncerGame over = each;
                over.mTeamTotals[0] = left;
                over.mTeamTotals[1] = right;
                walk.each_draw([&]() { announcer_match_over(&over); });
            }
        }
    }
    for (int shot = 0; shot < 4; shot++) {
        walk.each_draw([&]() {
            announcer_shot_setup_solo(p_round);
            announcer_trigger_camera(p_round);
        });
    }

    // Everything named is in the data, loads, and fits the file sound buffer.
    ASSERT_GT(walk.mClips.size(), 400u);
    int missing = 0;
    for (const std::string& clip : walk.mClips) {
        ASSERT_EQ(clip.compare(0, 10, "data/anno/"), 0) << clip;
        std::string path = std::string(GAME_DIR) + "/" + clip;
        WavInfo info = {};
        if (!wav_read_header(path.c_str(), &info)) {
            ADD_FAILURE() << "missing or unreadable: " << clip;
            missing++;
            continue;
        }
        EXPECT_EQ(info.mChannels, 1) << clip;
        EXPECT_EQ(info.mBitsPerSample, 16) << clip;
        EXPECT_LT(info.mSampleCount, kMaxClipSamples) << clip;
        EXPECT_GT(info.mSampleCount, 2205u) << clip;   // at least 50 ms of speech
    }
    EXPECT_EQ(missing, 0);
    // Numbers of 0 or less never format into another clip's name.
    EXPECT_EQ(walk.mClips.count("data/anno/1.wav"), 0u);
    EXPECT_EQ(walk.mClips.count("data/anno/0.wav"), 0u);
    EXPECT_EQ(walk.mClips.count("data/anno/normal.wav"), 0u);
}

TEST(AnnouncerClips, TheDataHoldsTheWholeVoice)
{
    // About 470 clips: the situation clips, 24 colour and 16 opponent clips,
    // 64 number words and the digits 17 to 199.
    const char* const samples[] = {
        "data/anno/newcalls/thatwasthebestplayIhaveseenallnight.wav", "data/anno/thisisaelevenpointgame.wav",
        "data/anno/thisisafourteenpointgame.wav", "data/anno/excitedsixteen.wav", "data/anno/199.wav",
        "data/anno/tresvanx.wav", "data/anno/colwyne.wav", "data/anno/shoulbeaneasy.wav",
    };
    for (const char* p_clip : samples) {
        std::string path = std::string(GAME_DIR) + "/" + p_clip;
        WavInfo info = {};
        EXPECT_TRUE(wav_read_header(path.c_str(), &info)) << p_clip;
    }
}
