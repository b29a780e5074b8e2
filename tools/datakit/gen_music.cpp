// Generator "music": the music tracks under "music/" (16-bit mono 44100 Hz,
// nothing after the data chunk): the menu track, the volume-test track and
// the venues' tracks. Each is a four-bar loop in its own style, key and
// tempo (rock, shuffle, disco, lounge, funk, a march), rendered round the
// loop so that its end runs into its start without a seam.
#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "tools/datakit/datakit.h"
#include "tools/datakit/kit_speech.h"
#include "tools/datakit/synth.h"
#include "tools/datakit/wav_writer.h"

// Walks the track table and, for each entry, sets up a fresh MusicRender, hands it to the style
// function the entry selects, then drives, levels and writes the result as a WAV file. A style
// function places drum hits and notes on a grid of 64 sixteenths; each placement takes its sound
// from the render's cache, or synthesises it on first use, and mixes it in at the sample position
// music_at works out. The grid size, swing and noise seed live in the MusicRender and have to be
// set before the style function runs.
static const double PI = 3.14159265358979323846;

// The values index sStyles, so a new style needs its function at the same position there.
enum MusicStyle { STYLE_ROCK, STYLE_SHUFFLE, STYLE_DISCO, STYLE_LOUNGE, STYLE_FUNK, STYLE_MARCH };

struct MusicTrack {
    const char* mpFile;
    MusicStyle mStyle;
    int mRoot;          // MIDI note of the bass's tonic
    // Sets the loop length, and with it the size of every step: 126 gives 16 * 60 / 126 = 7.62
    // seconds for the four bars.
    double mBpm;
    // Used directly as an index into sProgressions, so it has to stay within 0 to 5.
    int mProgression;
    // Seeds the render's drum noise and, multiplied by 977, the melody's note picker. Changing it
    // therefore gives the track a different tune, not only a different noise.
    uint32_t mSeed;
};

static const MusicTrack sMusicTracks[] = {
    {"Good_Time_Rock.wav", STYLE_ROCK, 43, 126, 0, 1},
    {"gridiron.wav", STYLE_MARCH, 41, 116, 0, 2},
    {"Working_The_Beat_full.wav", STYLE_FUNK, 45, 104, 4, 3},
    {"Still_Sublime_full.wav", STYLE_LOUNGE, 41, 92, 3, 4},
    {"Determined_Spot.wav", STYLE_ROCK, 38, 128, 2, 5},
    {"Boquerone.wav", STYLE_LOUNGE, 43, 120, 3, 6},
    {"Disco_Pieces.wav", STYLE_DISCO, 45, 120, 4, 7},
    {"Omega_Max_full.wav", STYLE_DISCO, 40, 126, 2, 8},
    {"Groovy_Guru_full.wav", STYLE_FUNK, 40, 98, 4, 9},
    {"Ultra_Violet_Day_full.wav", STYLE_DISCO, 43, 118, 1, 10},
    {"Pop_My_Bubble.wav", STYLE_DISCO, 36, 124, 1, 11},
    {"Furilla_full.wav", STYLE_FUNK, 38, 110, 4, 12},
    {"Element_Of_Surprise_2.wav", STYLE_FUNK, 42, 96, 2, 13},
    {"Your_Momma_full.wav", STYLE_SHUFFLE, 43, 132, 5, 14},
    {"Eda.wav", STYLE_SHUFFLE, 45, 120, 5, 15},
    {"School_Girl.wav", STYLE_ROCK, 40, 140, 0, 16},
    {"Rockabilly_60.wav", STYLE_SHUFFLE, 40, 160, 5, 17},
    {"Bad_Haircut_full.wav", STYLE_ROCK, 45, 132, 0, 18},
    {"Buzz_Saw_full.wav", STYLE_ROCK, 38, 150, 2, 19},
    {"Pipe_Dream_full.wav", STYLE_LOUNGE, 39, 84, 3, 20},
    {"Progressive_Rock.wav", STYLE_ROCK, 45, 116, 2, 21},
    {"Slide_On_Over_full.wav", STYLE_SHUFFLE, 38, 112, 5, 22},
    {"Six_String_Pawn_full.wav", STYLE_ROCK, 40, 120, 1, 23},
    {"Urban_Sprawl.wav", STYLE_FUNK, 36, 100, 4, 24},
    {"Disco_Disco.wav", STYLE_DISCO, 41, 122, 1, 25},
    {"Maduro_alt.wav", STYLE_LOUNGE, 45, 104, 3, 26},
};

// Chords: root offset from the tonic and the chord's notes over its root.
struct MusicChord {
    int mRoot;
    // Semitones above the chord's root. Only the first mCount entries are played; the rest are
    // filler.
    int mNotes[4];
    int mCount;
};

// The qualities are semitones over the chord's root. The two triads repeat the root an octave up
// as their fourth note, so that every quality has four entries and music_chord can copy a fixed
// number.
static const int MAJ[4] = {0, 4, 7, 12};
static const int MIN[4] = {0, 3, 7, 12};
static const int MAJ7[4] = {0, 4, 7, 11};
static const int MIN7[4] = {0, 3, 7, 10};
static const int DOM7[4] = {0, 4, 7, 10};

struct MusicProgression {
    // One root per bar, in semitones above the track's tonic. With a tonic of 41, a first root of
    // 2 puts the chord of bar 0 on note 43.
    int mRoots[4];
    const int* mpQualities[4];
};

static const MusicProgression sProgressions[] = {
    {{0, 5, 7, 5}, {MAJ, MAJ, MAJ, MAJ}},            // I IV V IV
    {{0, 9, 5, 7}, {MAJ, MIN, MAJ, MAJ}},            // I vi IV V
    {{0, 10, 8, 10}, {MIN, MAJ, MAJ, MAJ}},          // i VII VI VII
    {{2, 7, 0, 9}, {MIN7, DOM7, MAJ7, MIN7}},        // ii V I vi
    {{0, 5, 0, 7}, {MIN7, MIN7, MIN7, MIN7}},        // i iv i v
    {{0, 0, 5, 7}, {DOM7, DOM7, DOM7, DOM7}},        // I I IV V, blues
};

// One track being rendered: the loop buffer and its time grid, and the
// sounds already made (a drum hit or a note sounds the same every time).
struct MusicRender {
    SynthBuffer mOut;
    // Derived from the real length of mOut, and usually not a whole number: 120 bpm at 44100 Hz
    // gives 352800 / 64 = 5512.5 samples.
    double mStepSamples;   // one sixteenth
    // The place of the off-beat eighth as a fraction of the beat. It is read each time a sound is
    // placed, so a style has to change it before its first hit.
    double mSwing;         // 0.5 straight; later for swung off-beats
    // Shared by all the noise drums of a track. Each drum draws from it only when first made, so
    // the order of first use decides which stretch of noise a drum gets.
    SynthNoise mNoise;
    // The kind is a MusicTone or one of the drum values below. Loudness is not part of the key
    // because it is applied at mixing time.
    std::map<std::tuple<int, int, int>, SynthBuffer> mMade;   // (kind, note, length in samples)
};

// Starts at 100 to stay clear of the MusicTone values, which count up from 0 and share the kind
// field of the cache key. An overlap could return a drum for a note.
enum { MUSIC_KICK = 100, MUSIC_SNARE, MUSIC_CLAP, MUSIC_HAT, MUSIC_OPEN_HAT, MUSIC_RIM };

// The sound of the key, made by `make` the first time.
template <typename Fn>
static const SynthBuffer& music_made(MusicRender* p, int kind, int note, int length, Fn make)
{
    std::tuple<int, int, int> key(kind, note, length);
    auto found = p->mMade.find(key);
    if (found != p->mMade.end()) return found->second;
    // The returned reference stays valid while later sounds are added, since inserting into a
    // std::map does not move its elements.
    return p->mMade.emplace(key, make()).first->second;
}

// Sample position of sixteenth `step` (0..63), with swing on odd eighths.
static size_t music_at(const MusicRender& r, double step)
{
    // The fraction is split off first so that swing is decided by the whole sixteenth alone. It is
    // added back at the end, which keeps the small delays music_play_chord puts between the notes
    // of a chord.
    double whole = floor(step);
    double frac = step - whole;
    int in_beat = (int)whole % 4;
    double beat_start = whole - in_beat;
    double pos = beat_start + in_beat;
    if (r.mSwing > 0.5) {
        // Sixteenths 2 and 3 of a beat move to the swung off-beat.
        if (in_beat == 2) pos = beat_start + 4.0 * r.mSwing;
        // The last sixteenth follows half a step after the moved off-beat. With a swing of 0.66,
        // steps 2 and 3 of a beat land at 2.64 and 3.14, so their order holds and both stay inside
        // the beat.
        if (in_beat == 3) pos = beat_start + 4.0 * r.mSwing + 0.5;
    }
    // For example, step 2.03 with a swing of 0.66 becomes 2.67 steps, which is then cut down to a
    // whole sample.
    return (size_t)((pos + frac) * r.mStepSamples);
}

// Fills a buffer by calling fn once per sample with the time in seconds, in rising order from 0.
// The callers' filters and running phases carry state from one call to the next, so they depend on
// exactly this order.
template <typename Fn>
static SynthBuffer music_note(double seconds, Fn fn)
{
    SynthBuffer out(synth_samples(seconds));
    for (size_t ii = 0; ii < out.size(); ii++) out[ii] = fn((double)ii / SYNTH_RATE);
    return out;
}

// ---------------------------------------------------------------------------
// Drums

static void music_kick(MusicRender* p, double step, float level)
{
    const SynthBuffer& hit = music_made(p, MUSIC_KICK, 0, 0, [&]() {
        // The pitch falls from 140 Hz towards 45 Hz, so the phase is summed sample by sample.
        // Multiplying the current frequency by t instead would bend the pitch wrongly.
        double phase = 0.0;
        return music_note(0.35, [&](double t) {
            phase += (45.0 + 95.0 * exp(-t / 0.03)) / SYNTH_RATE;
            return (float)(sin(2 * PI * phase) * exp(-t / 0.12));
        });
    });
    synth_mix(&p->mOut, music_at(*p, step), hit, level, true);
}

static void music_snare(MusicRender* p, double step, float level)
{
    const SynthBuffer& hit = music_made(p, MUSIC_SNARE, 0, 0, [&]() {
        SynthBiquad band;
        synth_biquad_bandpass(&band, 1900.0, 0.7);
        return music_note(0.2, [&](double t) {
            // Two layers with their own decays: band-passed noise that rings for longer, and a 190
            // Hz tone that dies away twice as fast and gives the hit its body.
            float noise = synth_biquad_run(&band, synth_noise(&p->mNoise)) * (float)exp(-t / 0.06);
            float tone = (float)(sin(2 * PI * 190.0 * t) * exp(-t / 0.03));
            return 1.6f * noise + 0.5f * tone;
        });
    });
    synth_mix(&p->mOut, music_at(*p, step), hit, level, true);
}

static void music_clap(MusicRender* p, double step, float level)
{
    const SynthBuffer& hit = music_made(p, MUSIC_CLAP, 0, 0, [&]() {
        SynthBiquad band;
        synth_biquad_bandpass(&band, 1200.0, 1.2);
        return music_note(0.18, [&](double t) {
            // The envelope restarts every 11 ms, which makes three short bursts at 0, 11 and 22
            // ms. From 33 ms on a single slower decay takes over as the tail.
            double burst = fmod(t, 0.011);
            float env = t < 0.033 ? (float)exp(-burst / 0.003) : (float)exp(-(t - 0.033) / 0.05);
            return 2.0f * synth_biquad_run(&band, synth_noise(&p->mNoise)) * env;
        });
    });
    synth_mix(&p->mOut, music_at(*p, step), hit, level, true);
}

static void music_hat(MusicRender* p, double step, float level, bool b_open)
{
    // Open and closed hats need separate kinds, because the decay and the length are fixed when
    // the sound is made and then cached.
    const SynthBuffer& hit = music_made(p, b_open ? MUSIC_OPEN_HAT : MUSIC_HAT, 0, 0, [&]() {
        SynthOnePole high;
        synth_onepole_init(&high, 7000.0);
        double decay = b_open ? 0.12 : 0.025;
        return music_note(b_open ? 0.35 : 0.08, [&](double t) {
            return synth_highpass(&high, synth_noise(&p->mNoise)) * (float)exp(-t / decay);
        });
    });
    synth_mix(&p->mOut, music_at(*p, step), hit, level, true);
}

static void music_rim(MusicRender* p, double step, float level)
{
    const SynthBuffer& hit = music_made(p, MUSIC_RIM, 0, 0, [&]() {
        return music_note(0.05, [&](double t) {
            return (float)((sin(2 * PI * 1700.0 * t) + 0.5 * sin(2 * PI * 830.0 * t)) * exp(-t / 0.008));
        });
    });
    synth_mix(&p->mOut, music_at(*p, step), hit, level, true);
}

// ---------------------------------------------------------------------------
// Pitched instruments

enum MusicTone { TONE_BASS, TONE_UPRIGHT, TONE_GUITAR, TONE_ORGAN, TONE_STRINGS, TONE_CLAV, TONE_BRASS, TONE_LEAD,
                 TONE_VIBES, TONE_PIANO };

static SynthBuffer music_tone(MusicTone tone, double hz, double seconds, uint32_t seed)
{
    // Phase advance per sample, in cycles. The oscillators take it beside the phase, so a voice at
    // a multiple of the pitch passes the same multiple of dt.
    double dt = hz / SYNTH_RATE;
    switch (tone) {
    case TONE_BASS: {
        SynthBiquad low;
        synth_biquad_lowpass(&low, 700.0, 1.2);
        return music_note(seconds, [&](double t) {
            float v = 0.7f * synth_saw(hz * t, dt) + 0.5f * (float)sin(2 * PI * hz * t);
            return synth_biquad_run(&low, v) * synth_env_perc(t, 0.004, 0.35) * synth_env_ar(t, seconds, 0.0, 0.02);
        });
    }
    case TONE_UPRIGHT:
        return music_note(seconds, [&](double t) {
            float v = (float)(sin(2 * PI * hz * t) + 0.3 * sin(4 * PI * hz * t));
            return v * synth_env_perc(t, 0.006, 0.25) * synth_env_ar(t, seconds, 0.0, 0.03);
        });
    case TONE_GUITAR: {
        SynthBiquad low;
        synth_biquad_lowpass(&low, 2600.0, 0.8);
        return music_note(seconds, [&](double t) {
            // The note, its fifth (1.5) and its octave (2.0) are summed before the drive, so they
            // distort together as one signal. Driving each alone and adding them afterwards would
            // sound different.
            float v = synth_saw(hz * t, dt) + synth_saw(hz * 1.5 * t, 1.5 * dt) * 0.8f + synth_saw(hz * 2.0 * t, 2 * dt) * 0.5f;
            return synth_biquad_run(&low, synth_drive(v, 3.0f)) * synth_env_perc(t, 0.003, 0.4) *
                   synth_env_ar(t, seconds, 0.0, 0.02);
        });
    }
    case TONE_ORGAN:
        return music_note(seconds, [&](double t) {
            float v = (float)(sin(2 * PI * hz * t) + 0.5 * sin(4 * PI * hz * t) + 0.25 * sin(6 * PI * hz * t));
            float tremolo = 0.85f + 0.15f * (float)sin(2 * PI * 5.5 * t);
            return 0.5f * v * tremolo * synth_env_perc(t, 0.01, 0.9) * synth_env_ar(t, seconds, 0.0, 0.05);
        });
    case TONE_STRINGS: {
        SynthBiquad low;
        synth_biquad_lowpass(&low, 3200.0, 0.7);
        return music_note(seconds, [&](double t) {
            // Two copies detuned by 0.6 percent up and down beat slowly against the centre voice,
            // which makes one note sound like several players.
            float v = synth_saw(hz * t, dt) + synth_saw(hz * 1.006 * t, dt) + synth_saw(hz * 0.994 * t, dt);
            return 0.4f * synth_biquad_run(&low, v) * synth_env_ar(t, seconds, 0.02, 0.08);
        });
    }
    case TONE_CLAV: {
        SynthBiquad band;
        synth_biquad_bandpass(&band, hz * 3.0, 1.5);
        return music_note(seconds, [&](double t) {
            float v = synth_square(hz * t, dt, 0.2);
            return (0.4f * v + 1.5f * synth_biquad_run(&band, v)) * synth_env_perc(t, 0.002, 0.08) *
                   synth_env_ar(t, seconds, 0.0, 0.01);
        });
    }
    case TONE_BRASS: {
        SynthBiquad low;
        synth_biquad_lowpass(&low, 600.0, 1.0);
        return music_note(seconds, [&](double t) {
            // The filter opens from 600 to 2800 Hz over the first 60 ms, passing 1700 Hz at 30 ms,
            // and then stays there. It is retuned only on some samples, as the coefficients need
            // not follow each one.
            if ((size_t)(t * SYNTH_RATE) % 32 == 0) synth_biquad_retune_lowpass(&low, 600.0 + 2200.0 * fmin(1.0, t / 0.06), 1.0);
            float v = synth_saw(hz * t, dt) + 0.5f * synth_saw(hz * 1.003 * t, dt);
            return 0.6f * synth_biquad_run(&low, v) * synth_env_ar(t, seconds, 0.03, 0.06);
        });
    }
    case TONE_LEAD: {
        SynthBiquad low;
        synth_biquad_lowpass(&low, 3000.0, 1.0);
        double phase = 0.0;
        return music_note(seconds, [&](double t) {
            // Vibrato of 0.6 percent at 5.5 Hz, fading in over the first 0.2 seconds so that short
            // notes stay almost steady. The phase is summed because the frequency varies.
            phase += hz * (1.0 + 0.006 * sin(2 * PI * 5.5 * t) * fmin(1.0, t / 0.2)) / SYNTH_RATE;
            float v = synth_square(phase, dt, 0.35);
            return 0.5f * synth_biquad_run(&low, v) * synth_env_ar(t, seconds, 0.01, 0.05);
        });
    }
    case TONE_VIBES: {
        static const SynthPartial partials[] = {{1.0, 1.0, 0.9}, {4.0, 0.25, 0.2}, {10.0, 0.06, 0.05}};
        SynthBuffer out = synth_struck(hz, partials, 3, seconds, 0.002);
        for (size_t ii = 0; ii < out.size(); ii++) {
            double t = (double)ii / SYNTH_RATE;
            // The tremolo moves the gain between 0.70 and 1.00 five times a second; the release
            // envelope then fades the end of the note.
            out[ii] *= (0.85f + 0.15f * (float)sin(2 * PI * 5.0 * t)) * synth_env_ar(t, seconds, 0.0, 0.05);
        }
        return out;
    }
    case TONE_PIANO:
    default: {
        // The one tone that uses the seed. Sharing this case with default also means every path
        // through the switch returns a buffer.
        SynthBuffer out = synth_pluck(hz, seconds, 0.55, seed);
        for (size_t ii = 0; ii < out.size(); ii++) out[ii] *= synth_env_ar((double)ii / SYNTH_RATE, seconds, 0.0, 0.03);
        return out;
    }
    }
}

static void music_play_note(MusicRender* p, MusicTone tone, int note, double step, double steps, float level)
{
    // Cut to whole samples because it is part of the cache key: notes of equal pitch, tone and
    // length share one sound. The length ignores swing, which moves only the start. At 126 bpm,
    // 2.0 steps are 10500 samples.
    int length = (int)(steps * p->mStepSamples);
    const SynthBuffer& sound = music_made(p, tone, note, length, [&]() {
        // The seed depends on the note and the tone alone, so the sound of a given key does not
        // depend on when it is first asked for.
        return music_tone(tone, synth_midi_hz(note), (double)length / SYNTH_RATE, (uint32_t)(note * 31 + tone));
    });
    synth_mix(&p->mOut, music_at(*p, step), sound, level, true);
}

static void music_play_chord(MusicRender* p, MusicTone tone, const MusicChord& chord, int base, double step,
                             double steps, float level)
{
    for (int nn = 0; nn < chord.mCount; nn++) {
        // Each note starts 0.03 of a step after the one before, about 3.6 ms at 126 bpm, like a
        // quick strum. Dividing the level by the count keeps three-note and four-note chords at a
        // similar loudness.
        music_play_note(p, tone, base + chord.mRoot + chord.mNotes[nn], step + 0.03 * nn, steps, level / chord.mCount);
    }
}

// ---------------------------------------------------------------------------
// Parts

static MusicChord music_chord(const MusicTrack& track, int bar)
{
    const MusicProgression& prog = sProgressions[track.mProgression];
    MusicChord chord;
    // The bar has to be 0 to 3, as it indexes the progression directly.
    chord.mRoot = prog.mRoots[bar];
    for (int nn = 0; nn < 4; nn++) chord.mNotes[nn] = prog.mpQualities[bar][nn];
    chord.mCount = 4;
    return chord;
}

// A two-bar motif repeated with a changed ending: notes from the chord of
// each bar and the pentatonic scale, rests between.
static void music_melody(MusicRender* p, const MusicTrack& track, MusicTone tone, int octave_base, float level)
{
    // Offsets from octave_base, not from the chord of the bar, so the motif keeps its pitches
    // while the harmony moves underneath.
    static const int pentatonic[] = {0, 2, 4, 7, 9, 12, 14, 16};
    // A generator of its own keeps the tune apart from the drum noise: changing which drums play,
    // or when, leaves the melody as it was.
    SynthNoise pick;
    synth_noise_seed(&pick, track.mSeed * 977u);
    int motif[16];
    int lengths[16];
    for (int ii = 0; ii < 16; ii++) {
        // Scaling by 7.99 rather than 8 keeps the index at 7 or below even for a draw of exactly
        // 1.0, inside the eight-note scale.
        motif[ii] = (int)(synth_noise_unit(&pick) * 7.99f);
        // Lengths are in sixteenths, with 0 for a rest. The second draw happens only when the
        // first gives no rest, so altering either limit can shift all the draws after it and
        // change the rest of the tune.
        lengths[ii] = synth_noise_unit(&pick) < 0.3f ? 0 : (synth_noise_unit(&pick) < 0.6f ? 2 : 4);
    }
    for (int bar = 0; bar < 4; bar++) {
        MusicChord chord = music_chord(track, bar);
        for (int slot = 0; slot < 8; slot++) {
            // Bars 0 and 2 play the first half of the motif, bars 1 and 3 the second.
            int index = (bar % 2) * 8 + slot;
            int length = lengths[index];
            // Slot 6 of the last bar sounds even where the motif has a rest. It starts at step 60
            // and lasts 4 * 0.9 = 3.6 steps, so it ends at 63.6, just before the loop starts
            // again.
            if (bar == 3 && slot >= 6) length = slot == 6 ? 4 : 0;   // a held last note
            if (length == 0) continue;
            // For slot 0 this is replaced below by the chord's root, with roots under 5 raised an
            // octave: 0 becomes 12 and 2 becomes 14, while 7 stays 7. That keeps the first note
            // within the range of the scale. A rest in slot 0 has already been skipped and stays
            // silent.
            int note = octave_base + pentatonic[motif[index]];
            // On the first beat the melody takes the chord's root.
            if (slot == 0) note = octave_base + chord.mRoot + 12 * (chord.mRoot < 5 ? 1 : 0);
            music_play_note(p, tone, note, bar * 16 + slot * 2, length * 0.9, level);
        }
    }
}

static void music_style_rock(MusicRender* p, const MusicTrack& t)
{
    for (int bar = 0; bar < 4; bar++) {
        int b = bar * 16;
        MusicChord chord = music_chord(t, bar);
        for (int s : {0, 6, 8}) music_kick(p, b + s, 0.9f);
        for (int s : {4, 12}) music_snare(p, b + s, 0.6f);
        for (int s = 0; s < 16; s += 2) music_hat(p, b + s, 0.18f, false);
        for (int s = 0; s < 16; s += 2) {
            // The bass keeps to the root of the chord in straight eighths, an octave under the
            // guitar's base note.
            music_play_note(p, TONE_BASS, t.mRoot + chord.mRoot, b + s, 2.0, 0.55f);
            // Power chords in eighths, ringing into each other.
            MusicChord power = {chord.mRoot, {0, 7, 12, 0}, 3};
            // The power chord has no third, so the same shape fits the major and the minor bars of
            // any progression. The strings last 2.2 steps at a spacing of 2, which makes the
            // overlap.
            music_play_chord(p, TONE_GUITAR, power, t.mRoot + 12, b + s, 2.2, 0.5f);
        }
    }
    music_melody(p, t, TONE_LEAD, t.mRoot + 24, 0.22f);
}

static void music_style_shuffle(MusicRender* p, const MusicTrack& t)
{
    // Has to come before the first hit, because music_at reads it for each sound; anything placed
    // earlier would stay on the straight grid.
    p->mSwing = 0.66;
    // One bar of walking bass in eighths over the chord's root. It contains the major third (4)
    // and the minor seventh (10), which match the DOM7 chords of the progression the shuffle
    // tracks use.
    static const int boogie[8] = {0, 4, 7, 9, 10, 9, 7, 4};
    for (int bar = 0; bar < 4; bar++) {
        int b = bar * 16;
        MusicChord chord = music_chord(t, bar);
        for (int s : {0, 8}) music_kick(p, b + s, 0.8f);
        for (int s : {4, 12}) music_snare(p, b + s, 0.55f);
        // The swung off-beat eighths, where s % 4 is 2, are played softer than the ones on the
        // beat.
        for (int s = 0; s < 16; s += 2) music_hat(p, b + s, s % 4 ? 0.12f : 0.2f, false);
        for (int e = 0; e < 8; e++) {
            music_play_note(p, TONE_UPRIGHT, t.mRoot + chord.mRoot + boogie[e], b + 2 * e, 1.8, 0.6f);
        }
        for (int s : {2, 6, 10, 14}) music_play_chord(p, TONE_PIANO, chord, t.mRoot + 12, b + s, 1.5, 0.5f);
    }
    music_melody(p, t, TONE_PIANO, t.mRoot + 24, 0.35f);
}

static void music_style_disco(MusicRender* p, const MusicTrack& t)
{
    for (int bar = 0; bar < 4; bar++) {
        int b = bar * 16;
        MusicChord chord = music_chord(t, bar);
        for (int s : {0, 4, 8, 12}) music_kick(p, b + s, 0.9f);
        for (int s : {4, 12}) music_clap(p, b + s, 0.45f);
        // Open hats on the off-beat eighths fill the gaps between the four kicks.
        for (int s : {2, 6, 10, 14}) music_hat(p, b + s, 0.2f, true);
        for (int s = 0; s < 16; s += 2) {
            int octave = (s % 4 == 2) ? 12 : 0;   // the octave bass
            music_play_note(p, TONE_BASS, t.mRoot + chord.mRoot + octave, b + s, 1.6, 0.55f);
        }
        for (int s : {2, 10}) music_play_chord(p, TONE_STRINGS, chord, t.mRoot + 24, b + s, 3.0, 0.55f);
    }
    music_melody(p, t, TONE_LEAD, t.mRoot + 24, 0.2f);
}

static void music_style_lounge(MusicRender* p, const MusicTrack& t)
{
    for (int bar = 0; bar < 4; bar++) {
        int b = bar * 16;
        MusicChord chord = music_chord(t, bar);
        for (int s : {0, 6, 8, 14}) music_kick(p, b + s, 0.45f);
        for (int s : {3, 6, 10, 13}) music_rim(p, b + s, 0.2f);
        for (int s = 0; s < 16; s += 2) music_hat(p, b + s, 0.07f, false);
        // Bossa bass: root and fifth.
        music_play_note(p, TONE_UPRIGHT, t.mRoot + chord.mRoot, b + 0, 5.5, 0.6f);
        // The fifth comes in at step 6, half a step after the root's 5.5 steps run out, and leads
        // into the root at step 8. The second half of the bar repeats the pattern.
        music_play_note(p, TONE_UPRIGHT, t.mRoot + chord.mRoot + 7, b + 6, 2.0, 0.5f);
        music_play_note(p, TONE_UPRIGHT, t.mRoot + chord.mRoot, b + 8, 5.5, 0.6f);
        music_play_note(p, TONE_UPRIGHT, t.mRoot + chord.mRoot + 7, b + 14, 2.0, 0.5f);
        for (int s : {0, 3, 6, 10, 12}) music_play_chord(p, TONE_ORGAN, chord, t.mRoot + 12, b + s, 2.5, 0.45f);
    }
    music_melody(p, t, TONE_VIBES, t.mRoot + 24, 0.3f);
}

static void music_style_funk(MusicRender* p, const MusicTrack& t)
{
    // Paired by position with bass_notes, and the loop below runs over exactly seven entries, so
    // all three have to change together. Step 6 plays the octave (12) and step 7 the minor seventh
    // (10) over the chord's root.
    static const int bass_steps[] = {0, 3, 6, 7, 10, 11, 14};
    static const int bass_notes[] = {0, 0, 12, 10, 7, 0, 3};
    for (int bar = 0; bar < 4; bar++) {
        int b = bar * 16;
        MusicChord chord = music_chord(t, bar);
        for (int s : {0, 3, 10}) music_kick(p, b + s, 0.85f);
        for (int s : {4, 12}) music_snare(p, b + s, 0.6f);
        music_snare(p, b + 15, 0.15f);   // ghost note
        // Hats run on all sixteen steps, softer on the odd ones. Step 14 is the single open one.
        for (int s = 0; s < 16; s++) music_hat(p, b + s, s % 2 ? 0.08f : 0.15f, s == 14);
        for (int nn = 0; nn < 7; nn++) {
            music_play_note(p, TONE_BASS, t.mRoot + chord.mRoot + bass_notes[nn], b + bass_steps[nn], 1.2, 0.6f);
        }
        for (int s : {2, 7, 9, 13}) music_play_chord(p, TONE_CLAV, chord, t.mRoot + 24, b + s, 0.8, 0.6f);
    }
    music_melody(p, t, TONE_LEAD, t.mRoot + 24, 0.15f);
}

static void music_style_march(MusicRender* p, const MusicTrack& t)
{
    for (int bar = 0; bar < 4; bar++) {
        int b = bar * 16;
        MusicChord chord = music_chord(t, bar);
        for (int s : {0, 4, 8, 12}) music_kick(p, b + s, 0.8f);
        // Snare: a roll into every second beat, accents on 2 and 4.
        for (int s = 0; s < 16; s++) {
            bool b_accent = s == 4 || s == 12;
            // Steps 4 and 12 are the loud accents; 5 to 7 and 13 to 15 are the soft roll after
            // them. The other steps have no snare.
            if (b_accent || s % 8 >= 5) music_snare(p, b + s, b_accent ? 0.6f : 0.25f);
        }
        // Tuba on the beats: root and fifth.
        for (int s : {0, 4, 8, 12}) {
            // An octave below the tonic, with the root on beats 1 and 3 and the fifth on beats 2
            // and 4. With a tonic of 41 and a chord root of 0 the notes are 29 and 36.
            int note = t.mRoot - 12 + chord.mRoot + ((s / 4) % 2 ? 7 : 0);
            music_play_note(p, TONE_BRASS, note, b + s, 2.5, 0.7f);
        }
        for (int s : {2, 6, 10, 14}) music_play_chord(p, TONE_BRASS, chord, t.mRoot + 12, b + s, 1.6, 0.6f);
    }
    music_melody(p, t, TONE_BRASS, t.mRoot + 24, 0.4f);
}

typedef void (*MusicStyleFn)(MusicRender* p, const MusicTrack& track);
// Listed in the order of MusicStyle, whose value picks the entry.
static const MusicStyleFn sStyles[] = {music_style_rock, music_style_shuffle, music_style_disco,
                                       music_style_lounge, music_style_funk, music_style_march};

static SynthBuffer music_render_track(const MusicTrack& track)
{
    // A new render for each track keeps the cache, the noise and the swing of one track from
    // reaching the next.
    MusicRender render;
    double loop_seconds = 16.0 * 60.0 / track.mBpm;   // four bars of four beats
    render.mOut.assign(synth_samples(loop_seconds), 0.0f);
    // Taken from the rounded buffer rather than from loop_seconds, so that step 64 falls exactly
    // on the end of the loop.
    render.mStepSamples = (double)render.mOut.size() / 64.0;
    render.mSwing = 0.5;
    synth_noise_seed(&render.mNoise, track.mSeed);
    sStyles[track.mStyle](&render, track);
    // The drive changes the loudness of the mix, so it runs before the levelling, which then
    // measures the finished signal.
    for (float& value : render.mOut) value = synth_drive(value * 0.7f, 1.2f);
    // Levelled like the effects and the announcer (kit_speech.h).
    kit_level(&render.mOut, KIT_LEVEL_RMS, KIT_LEVEL_MAX_PEAK);
    return render.mOut;
}

static bool datakit_music(DatakitContext* p_ctx)
{
    bool b_ok = true;
    for (const MusicTrack& track : sMusicTracks) {
        SynthBuffer samples = music_render_track(track);
        std::string path = std::string("music/") + track.mpFile;
        // The write comes before && b_ok, so a failed track does not stop the ones after it, yet
        // the result stays false.
        b_ok = datakit_write_wav(p_ctx, path.c_str(), samples) && b_ok;
    }
    return b_ok;
}

DATAKIT_GENERATOR(music, datakit_music);
