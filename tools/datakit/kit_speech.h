// The data kit's speech: texts spoken by flite's male voice cmu_us_rms (or,
// only when flite or that voice is missing, by espeak-ng, with a note on
// stderr), converted by sox to 44100 Hz mono and read back as float
// samples. Every text is its own pair of processes, run directly (no
// shell); several jobs run at once. The same jobs give the same samples on
// every run.
#pragma once

#include <string>
#include <vector>

#include "tools/datakit/synth.h"

// How one text is said.
struct KitSpeechJob {
    std::string mText;
    double mStretch = 1.0;      // duration: above 1 slower, below 1 faster
    double mPitchCents = 0.0;   // whole clip raised (or lowered) by this much
    double mFallCents = 0.0;    // a falling end: the last part bends down by this much
};

// Speaks every job; (*p_out)[i] holds job i's samples (trimmed of the
// silence around the words), empty when it failed. Returns the number of
// jobs that failed (0 when all were spoken). `workers` jobs run at once.
int kit_speak_all(const std::vector<KitSpeechJob>& jobs, std::vector<SynthBuffer>* p_out, int workers);

// True when the speech comes from flite's cmu_us_rms (decided once).
bool kit_speech_uses_flite(void);

// Reads a 16-bit mono WAV file of any rate into floats (no resampling:
// `*p_rate` tells the rate). False for anything else.
bool kit_read_wav16(const char* p_path, SynthBuffer* p_out, unsigned* p_rate);

// Loudness measures over a whole buffer: RMS and the largest magnitude.
double kit_rms(const SynthBuffer& samples);
double kit_peak(const SynthBuffer& samples);
// The RMS of the buffer's loud part: the 50 ms windows whose own RMS is
// within 20 dB of the loudest window (the quiet tails of a bell or a
// pause between words do not count). This is what the ear takes as an
// effect's loudness, and what the data kit levels by.
double kit_active_rms(const SynthBuffer& samples);
// Scales the buffer so that its active RMS is `rms`, but never so far that
// its peak passes `max_peak`.
void kit_level(SynthBuffer* p_samples, double rms, double max_peak);

// The level every effect, clip and music track is brought to (active RMS),
// and the peak none may pass.
#define KIT_LEVEL_RMS (0.16)
#define KIT_LEVEL_MAX_PEAK (0.95)
