// The data kit's speech through flite (or espeak-ng) and sox, and the
// loudness measures and levelling that every sound of the kit shares.
#include "tools/datakit/kit_speech.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Turns texts into trimmed float samples by running outside programs on temporary WAV files, and
// measures and scales the loudness of sample buffers. kit_speak_all makes one temporary folder and
// starts threads that take jobs from a shared counter. Each job goes through kit_speak_one: voice
// program, kit_read_wav16, sox, kit_read_wav16 again, then the trim. The choice of voice program
// is cached in sFliteState, which has no lock, so it has to be settled before the threads start.
// kit_level is a separate step that the speech path does not call.
extern char** environ;

// WAV numbers are stored low byte first: the bytes 34 12 (hex) give 0x1234, whatever the byte
// order of the machine.
static uint16_t kit_le16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
static uint32_t kit_le32(const uint8_t* p)
{
    // Each byte is widened to unsigned before the shift; a top byte of 0x80 or more would
    // otherwise be shifted into the sign bit of an int.
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// Loads the whole file, then walks its chunks until the data chunk. The fmt chunk must come before
// it, because the format is checked at the moment the data is found.
bool kit_read_wav16(const char* p_path, SynthBuffer* p_out, unsigned* p_rate)
{
    FILE* p_file = fopen(p_path, "rb");
    if (p_file == nullptr) return false;
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    size_t got;
    while ((got = fread(block, 1, sizeof block, p_file)) > 0) bytes.insert(bytes.end(), block, block + got);
    fclose(p_file);
    if (bytes.size() < 12 || memcmp(bytes.data(), "RIFF", 4) != 0 || memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return false;
    }
    uint32_t rate = 0;
    uint16_t channels = 0, bits = 0;
    // Each chunk is a four-letter id, a 32-bit length and the body. Unknown chunks are stepped
    // over, and the condition ensures that the 8 header bytes are present.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t length = kit_le32(&bytes[at + 4]);
        size_t body = at + 8;
        size_t available = bytes.size() - body;
        if (memcmp(&bytes[at], "fmt ", 4) == 0 && length >= 16 && available >= 16) {
            channels = kit_le16(&bytes[body + 2]);
            rate = kit_le32(&bytes[body + 4]);
            bits = kit_le16(&bytes[body + 14]);
        } else if (memcmp(&bytes[at], "data", 4) == 0) {
            if (channels != 1 || bits != 16 || rate == 0) return false;
            // A length larger than the rest of the file is cut to the bytes present, and an odd
            // last byte is dropped.
            size_t count = (length < available ? length : available) / 2;
            p_out->resize(count);
            // Dividing by 32768 maps -32768 to exactly -1.0 and 32767 to just under 1.0.
            for (size_t ii = 0; ii < count; ii++) (*p_out)[ii] = (int16_t)kit_le16(&bytes[body + 2 * ii]) / 32768.0f;
            *p_rate = rate;
            return count > 0;
        }
        // Stops before `at` could move past the end of the file.
        if (length > available) break;
        // Chunks are padded to an even length: a 5-byte body at offset 20 puts the next chunk at
        // 26.
        at = body + length + (length & 1);
    }
    return false;
}

double kit_rms(const SynthBuffer& samples)
{
    if (samples.empty()) return 0.0;
    double sum = 0.0;
    for (float s : samples) sum += (double)s * s;
    return sqrt(sum / samples.size());
}

double kit_peak(const SynthBuffer& samples)
{
    double peak = 0.0;
    for (float s : samples) peak = std::max(peak, (double)fabsf(s));
    return peak;
}

double kit_active_rms(const SynthBuffer& samples)
{
    const size_t window = SYNTH_RATE / 20;
    std::vector<double> energies;
    for (size_t at = 0; at < samples.size(); at += window) {
        size_t end = std::min(samples.size(), at + window);
        double sum = 0.0;
        for (size_t ii = at; ii < end; ii++) sum += (double)samples[ii] * samples[ii];
        // The last window may be shorter, so its energy is divided by its own length.
        energies.push_back(sum / (double)(end - at));
    }
    if (energies.empty()) return 0.0;
    double loudest = *std::max_element(energies.begin(), energies.end());
    double sum = 0.0;
    size_t count = 0;
    for (double e : energies) {
        // These are mean squares, so 20 dB is a factor of 100. If the loudest window has an RMS of
        // 0.2 (energy 0.04), windows down to an RMS of 0.02 (energy 0.0004) count.
        if (e >= loudest * 0.01) {
            sum += e;
            count++;
        }
    }
    return count > 0 ? sqrt(sum / (double)count) : 0.0;
}

void kit_level(SynthBuffer* p_samples, double rms, double max_peak)
{
    double now = kit_active_rms(*p_samples);
    double peak = kit_peak(*p_samples);
    // Silence has no level to scale from and would divide by zero, so it is left unchanged.
    if (now <= 0.0 || peak <= 0.0) return;
    // The smaller gain wins. For a target of 0.16, an active RMS of 0.08 asks for 2.0, but a peak
    // of 0.5 under a limit of 0.95 allows 1.9, so the result ends at 0.152.
    double gain = std::min(rms / now, max_peak / peak);
    for (float& s : *p_samples) s = (float)(s * gain);
}

// ---------------------------------------------------------------------------
// Running the speech programs

// Runs the program with its arguments (no shell), stdout and stderr to
// /dev/null; true when it exits with 0.
static bool kit_run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    // The pointers borrow the strings in `args`, which outlive the spawn call.
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    // Waits for this one child by pid, so threads running programs at the same time do not collect
    // each other's results. A wait interrupted by a signal is repeated.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether `flite -voice rms` speaks (decided once, by speaking a word).
static int sFliteState = -1;  // -1 unknown, 0 no, 1 yes

bool kit_speech_uses_flite(void)
{
    if (sFliteState >= 0) return sFliteState == 1;
    char dir[] = "/tmp/datakit-voice-XXXXXX";
    // Set before the probe, so failing to make the folder also counts as no flite and is not tried
    // again.
    sFliteState = 0;
    if (mkdtemp(dir) != nullptr) {
        std::string path = std::string(dir) + "/probe.wav";
        SynthBuffer probe;
        unsigned rate = 0;
        // The probe must exit with 0 and also leave a readable WAV with samples in it.
        sFliteState = kit_run({"flite", "-voice", "rms", "-t", "hello", "-o", path}) &&
                      kit_read_wav16(path.c_str(), &probe, &rate) ? 1 : 0;
        // The file goes first because rmdir removes only an empty folder.
        unlink(path.c_str());
        rmdir(dir);
    }
    if (sFliteState == 0) {
        fprintf(stderr, "datakit: flite with the voice cmu_us_rms is not available; the announcer speaks with "
                        "espeak-ng instead (install the package flite)\n");
    }
    return sFliteState == 1;
}

static std::string kit_number(double value)
{
    char text[32];
    snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// One job: the voice into raw.wav, sox into out.wav at 44100 Hz with the
// pitch changes, then read back and trimmed.
static bool kit_speak_one(const KitSpeechJob& job, const std::string& dir, int index, SynthBuffer* p_out)
{
    // The job index keeps the file names apart, since all workers share one folder.
    std::string raw = dir + "/raw" + std::to_string(index) + ".wav";
    std::string out = dir + "/out" + std::to_string(index) + ".wav";
    bool b_ok;
    if (kit_speech_uses_flite()) {
        b_ok = kit_run({"flite", "-voice", "rms", "--setf", "duration_stretch=" + kit_number(job.mStretch), "-t",
                        job.mText, "-o", raw});
    } else {
        // espeak-ng takes words per minute, so the stretch divides: 1.25 gives 128, slower than
        // the plain 160.
        b_ok = kit_run({"espeak-ng", "-v", "en-us", "-s", std::to_string((int)(160.0 / job.mStretch)), "-w", raw,
                        job.mText});
    }
    SynthBuffer samples;
    unsigned rate = 0;
    b_ok = b_ok && kit_read_wav16(raw.c_str(), &samples, &rate);
    if (b_ok) {
        // Measured at the voice's own rate, before the second read replaces both `samples` and
        // `rate`.
        double seconds = (double)samples.size() / rate;
        // No dither and sox's repeatable random numbers: the same bytes on every run.
        std::vector<std::string> sox = {"sox", "-q", "-D", "-R", raw, "-r", "44100", "-b", "16", "-c", "1", out};
        // sox reads effects after the output file name and applies them in order, so they are
        // appended here.
        if (job.mPitchCents != 0.0) {
            sox.push_back("pitch");
            sox.push_back(kit_number(job.mPitchCents));
        }
        // Clips of 0.2 seconds or less get no fall.
        if (job.mFallCents != 0.0 && seconds > 0.2) {
            // The fall starts after the first 40% and runs to the end.
            double start = seconds * 0.4;
            sox.push_back("bend");
            // The bend argument is start, cents, duration: a 1 second clip with a fall of 200
            // gives "0.400,-200.000,0.600".
            sox.push_back(kit_number(start) + "," + kit_number(-job.mFallCents) + "," + kit_number(seconds - start));
        }
        sox.push_back("rate");
        sox.push_back("-v");
        sox.push_back("44100");
        b_ok = kit_run(sox) && kit_read_wav16(out.c_str(), &samples, &rate) && rate == SYNTH_RATE;
    }
    // Removed on success and failure alike, so that kit_speak_all can remove the folder.
    unlink(raw.c_str());
    unlink(out.c_str());
    if (!b_ok) return false;
    // Trim the silence around the words, keep 20 ms before and 60 ms after.
    size_t first = 0, last = samples.size();
    while (first < samples.size() && fabsf(samples[first]) < 0.01f) first++;
    while (last > first && fabsf(samples[last - 1]) < 0.01f) last--;
    // A clip with no sample reaching 0.01 has nothing left after the trim and counts as failed.
    if (first >= last) return false;
    // Limited to what was recorded: 20 ms is 882 samples at 44100 Hz, but a word starting at
    // sample 300 keeps only 300.
    size_t lead = std::min(first, (size_t)synth_samples(0.02));
    p_out->assign(samples.begin() + (first - lead), samples.begin() + last);
    // Unlike the lead, the 60 ms at the end are fresh zeros, not recorded sound.
    p_out->resize(p_out->size() + synth_samples(0.06), 0.0f);
    synth_fade(p_out, 0.01, 0.03);
    return true;
}

int kit_speak_all(const std::vector<KitSpeechJob>& jobs, std::vector<SynthBuffer>* p_out, int workers)
{
    // Sized once before the threads start; each worker then writes only to the slots of its own
    // jobs, so no lock is needed.
    p_out->assign(jobs.size(), SynthBuffer());
    char dir[] = "/tmp/datakit-speech-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        fprintf(stderr, "datakit: cannot make a folder for the speech: %s\n", strerror(errno));
        return (int)jobs.size();
    }
    kit_speech_uses_flite();  // decided before the workers start
    std::atomic<size_t> next{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    // With no worker at all, no job would be spoken and yet none would count as failed.
    if (workers < 1) workers = 1;
    for (int ww = 0; ww < workers; ww++) {
        threads.emplace_back([&]() {
            // `next++` hands out each index once. With 3 jobs and 2 workers, the values 3 and 4
            // are past the end and stop one worker each.
            for (size_t ii = next++; ii < jobs.size(); ii = next++) {
                if (!kit_speak_one(jobs[ii], dir, (int)ii, &(*p_out)[ii])) {
                    fprintf(stderr, "datakit: could not speak \"%s\"\n", jobs[ii].mText.c_str());
                    (*p_out)[ii].clear();
                    failures++;
                }
            }
        });
    }
    // The threads use this function's locals by reference and files in the folder, so they must
    // finish before either goes away.
    for (std::thread& thread : threads) thread.join();
    rmdir(dir);
    return failures;
}
