// The loudness of the data kit's sounds: every effect, music track and
// announcer clip is levelled against the others, so that none stands far
// out of the mix. Loudness is the RMS of a sound's loud part (its 50 ms
// windows within 20 dB of its loudest), which is what the ear compares.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <string>
#include <vector>

#include "devices/sound_wav.h"
#include "foundation/debug_mem.h"

namespace {

struct Loudness {
    std::string mName;
    double mActiveRms;
    double mPeak;
};

bool measure(const std::string& path, Loudness* p_out)
{
    WavInfo info = {};
    int16_t* p_samples = wav_load(path.c_str(), &info, nullptr, 0);
    if (p_samples == nullptr) return false;
    const size_t window = 44100 / 20;
    std::vector<double> energies;
    double peak = 0.0;
    for (size_t at = 0; at < info.mSampleCount; at += window) {
        size_t end = std::min<size_t>(info.mSampleCount, at + window);
        double sum = 0.0;
        for (size_t ii = at; ii < end; ii++) {
            double s = p_samples[ii] / 32768.0;
            sum += s * s;
            peak = std::max(peak, std::fabs(s));
        }
        energies.push_back(sum / (double)(end - at));
    }
    MEM_FREE(p_samples);
    double loudest = energies.empty() ? 0.0 : *std::max_element(energies.begin(), energies.end());
    double sum = 0.0;
    int count = 0;
    for (double e : energies) {
        if (e >= loudest * 0.01) {
            sum += e;
            count++;
        }
    }
    p_out->mActiveRms = count > 0 ? std::sqrt(sum / count) : 0.0;
    p_out->mPeak = peak;
    return true;
}

std::vector<Loudness> measure_folder(const std::string& relative)
{
    std::vector<Loudness> found;
    std::string folder = std::string(GAME_DIR) + "/data/" + relative;
    if (!std::filesystem::is_directory(folder)) return found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".wav") continue;
        Loudness loudness;
        loudness.mName = relative + "/" + entry.path().lexically_relative(folder).string();
        if (measure(entry.path().string(), &loudness)) found.push_back(loudness);
    }
    return found;
}

double db(double ratio) { return 20.0 * std::log10(ratio); }

}  // namespace

// No sound is more than twice as loud as the median of all (6 dB), and
// none is less than half as loud unless it is a short knock already at
// full scale (its peak near the top: louder would clip).
TEST(SoundLevels, EffectsMusicAndTheAnnouncerAreLevelledAgainstEachOther)
{
    std::vector<Loudness> all;
    for (const char* p_folder : {"sounds", "music", "anno"}) {
        std::vector<Loudness> part = measure_folder(p_folder);
        ASSERT_FALSE(part.empty()) << "no sounds in data/" << p_folder;
        all.insert(all.end(), part.begin(), part.end());
    }
    std::vector<double> levels;
    for (const Loudness& l : all) levels.push_back(l.mActiveRms);
    std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
    const double median = levels[levels.size() / 2];
    ASSERT_GT(median, 0.0);
    for (const Loudness& l : all) {
        EXPECT_LE(l.mActiveRms, 2.0 * median)
            << l.mName << " is " << db(l.mActiveRms / median) << " dB above the median";
        if (l.mPeak < 0.9) {
            EXPECT_GE(l.mActiveRms, 0.5 * median)
                << l.mName << " is " << db(l.mActiveRms / median) << " dB below the median";
        }
    }
}

// The voice and the effects come out of flite and sox the same on every run.
TEST(SoundLevels, TheSpokenClipsAreTheSameBytesOnEveryRun)
{
    std::string tool = GAME_TOOLS_DIR "/datakit";
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "no datakit program";
    std::string folder = std::string(GAME_DIR) + "/data/anno";
    std::string out = std::filesystem::temp_directory_path().string() + "/soundkit-" + std::to_string(getpid());
    std::string command = tool + " " + out + " anno > /dev/null";
    ASSERT_EQ(system(command.c_str()), 0) << command;
    int files = 0, differ = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out + "/anno")) {
        if (!entry.is_regular_file()) continue;
        std::string built = folder + "/" + entry.path().lexically_relative(out + "/anno").string();
        std::ifstream a(entry.path(), std::ios::binary), b(built, std::ios::binary);
        std::string bytes_a((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
        std::string bytes_b((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
        files++;
        if (bytes_a != bytes_b) {
            differ++;
            ADD_FAILURE() << built << " differs from a second run";
            if (differ > 5) break;
        }
    }
    std::filesystem::remove_all(out);
    EXPECT_GT(files, 400);
    EXPECT_EQ(differ, 0);
}

// The game-over screen's elements start the gong once: two strokes a
// quarter second apart added up to a sound far louder than every other.
TEST(SoundLevels, TheGameOverScreenStrikesItsGongOnce)
{
    const int kGong = 11;
    std::string folder = std::string(GAME_DIR) + "/data/UI/game_over";
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    int strokes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".txt") continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("sound and loop, state", 0) != 0) continue;
            std::string sound_line;
            if (!std::getline(in, sound_line)) break;
            if (atoi(sound_line.c_str()) == kGong) strokes++;
        }
    }
    EXPECT_EQ(strokes, 1);
}
