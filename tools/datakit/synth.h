// The data kit's sound synthesis: deterministic noise, filters, envelopes
// and a few instruments (struck metal, plucked string, a formant voice and a
// crowd of them) that the sound and music generators build on. Everything
// works on float buffers at 44100 Hz in -1..1; the same calls always give
// the same samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum { SYNTH_RATE = 44100 };

typedef std::vector<float> SynthBuffer;

size_t synth_samples(double seconds);
double synth_midi_hz(double note);

// xorshift noise in -1..1.
struct SynthNoise {
    uint32_t mState;
};
void  synth_noise_seed(SynthNoise* p_noise, uint32_t seed);
float synth_noise(SynthNoise* p_noise);
// 0..1
float synth_noise_unit(SynthNoise* p_noise);

// One-pole low-pass (and the high-pass made from it).
struct SynthOnePole {
    float mCoeff;
    float mState;
};
void  synth_onepole_init(SynthOnePole* p_filter, double cutoff_hz);
float synth_lowpass(SynthOnePole* p_filter, float x);
float synth_highpass(SynthOnePole* p_filter, float x);

// Biquad (RBJ cookbook forms).
struct SynthBiquad {
    float mB0, mB1, mB2, mA1, mA2;
    float mZ1, mZ2;
};
void  synth_biquad_bandpass(SynthBiquad* p_filter, double hz, double q);
void  synth_biquad_lowpass(SynthBiquad* p_filter, double hz, double q);
void  synth_biquad_highpass(SynthBiquad* p_filter, double hz, double q);
// Keeps the state: for sweeping filters.
void  synth_biquad_retune_bandpass(SynthBiquad* p_filter, double hz, double q);
void  synth_biquad_retune_lowpass(SynthBiquad* p_filter, double hz, double q);
float synth_biquad_run(SynthBiquad* p_filter, float x);

// Oscillators on a phase in cycles (0..1), band-limited by polyBLEP with the
// phase step `dt`.
float synth_saw(double phase, double dt);
float synth_square(double phase, double dt, double width);
float synth_triangle(double phase);

// Envelopes of time t in seconds: a linear attack then an exponential decay
// with the time constant `decay`; and attack, sustain, linear release over
// `length`.
float synth_env_perc(double t, double attack, double decay);
float synth_env_ar(double t, double length, double attack, double release);

// Adds `in` times gain into *p_out from sample `at`; with `wrap` what runs
// past the end continues at the start (seamless loops), else the buffer
// grows.
void synth_mix(SynthBuffer* p_out, size_t at, const SynthBuffer& in, float gain, bool wrap);
// Scales so that the largest magnitude is `peak`.
void synth_normalize(SynthBuffer* p_buffer, float peak);
// Linear fades at both ends.
void synth_fade(SynthBuffer* p_buffer, double in_seconds, double out_seconds);
// A soft saturation.
float synth_drive(float x, float amount);

// Struck metal: partials at ratio x base frequency with their own level and
// decay time, slightly detuned pairs for beating.
struct SynthPartial {
    double mRatio;
    double mLevel;
    double mDecay;   // seconds
};
SynthBuffer synth_struck(double base_hz, const SynthPartial* p_partials, int count, double seconds,
                         double attack);

// Plucked string (Karplus-Strong) with a brightness 0..1.
SynthBuffer synth_pluck(double hz, double seconds, double brightness, uint32_t seed);

// Vowels by their first three formants.
struct SynthVowel {
    double mF1, mF2, mF3;
};
extern const SynthVowel SYNTH_VOWEL_AH;   // "aaah"
extern const SynthVowel SYNTH_VOWEL_OH;   // "oh"
extern const SynthVowel SYNTH_VOWEL_OO;   // "oooh", the "w"
extern const SynthVowel SYNTH_VOWEL_EH;   // "yeah"
extern const SynthVowel SYNTH_VOWEL_EE;

// One voice: pitch and vowel each move through three points (start, middle
// at `mMiddle` of the length, end); vibrato, breath and a level envelope.
struct SynthVoiceSpec {
    double mSeconds;
    double mPitch[3];      // Hz
    SynthVowel mVowel[3];
    double mMiddle;        // 0..1
    double mVibratoHz;
    double mVibratoDepth;  // fraction of the pitch
    double mBreath;        // 0..1 noise share
    double mAttack;
    double mRelease;
    uint32_t mSeed;
};
SynthBuffer synth_voice(const SynthVoiceSpec& voice_def);

// A crowd: `voices` voices around the voice_def, with spread pitches (men and
// women), start times within `spread_seconds`, lengths and vibrato.
SynthBuffer synth_crowd(const SynthVoiceSpec& voice_def, int voices, double spread_seconds, uint32_t seed);
