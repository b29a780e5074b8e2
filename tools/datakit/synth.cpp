// The data kit's sound synthesis.
#include "tools/datakit/synth.h"

#include <cmath>

static const double SYNTH_PI = 3.14159265358979323846;

size_t synth_samples(double seconds) { return seconds > 0.0 ? (size_t)(seconds * SYNTH_RATE + 0.5) : 0; }

double synth_midi_hz(double note) { return 440.0 * pow(2.0, (note - 69.0) / 12.0); }

// ---------------------------------------------------------------------------
// Noise

void synth_noise_seed(SynthNoise* p_noise, uint32_t seed)
{
    p_noise->mState = seed * 2654435761u + 0x9E3779B9u;
    if (p_noise->mState == 0) p_noise->mState = 1;
}

static uint32_t synth_noise_next(SynthNoise* p_noise)
{
    uint32_t x = p_noise->mState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    p_noise->mState = x;
    return x;
}

float synth_noise(SynthNoise* p_noise) { return (float)((double)synth_noise_next(p_noise) / 2147483648.0 - 1.0); }

float synth_noise_unit(SynthNoise* p_noise) { return (float)((double)synth_noise_next(p_noise) / 4294967296.0); }

// ---------------------------------------------------------------------------
// Filters

void synth_onepole_init(SynthOnePole* p_filter, double cutoff_hz)
{
    p_filter->mCoeff = (float)(1.0 - exp(-2.0 * SYNTH_PI * cutoff_hz / SYNTH_RATE));
    p_filter->mState = 0.0f;
}

float synth_lowpass(SynthOnePole* p_filter, float x)
{
    p_filter->mState += p_filter->mCoeff * (x - p_filter->mState);
    return p_filter->mState;
}

float synth_highpass(SynthOnePole* p_filter, float x) { return x - synth_lowpass(p_filter, x); }

enum SynthBiquadKind { BIQUAD_BANDPASS, BIQUAD_LOWPASS, BIQUAD_HIGHPASS };

static void synth_biquad_set(SynthBiquad* p_filter, SynthBiquadKind kind, double hz, double q)
{
    if (hz > SYNTH_RATE * 0.45) hz = SYNTH_RATE * 0.45;
    if (hz < 10.0) hz = 10.0;
    double w0 = 2.0 * SYNTH_PI * hz / SYNTH_RATE;
    double alpha = sin(w0) / (2.0 * q);
    double cw = cos(w0);
    double b0, b1, b2;
    switch (kind) {
    case BIQUAD_BANDPASS: b0 = alpha; b1 = 0.0; b2 = -alpha; break;
    case BIQUAD_LOWPASS: b0 = (1.0 - cw) / 2.0; b1 = 1.0 - cw; b2 = b0; break;
    default: b0 = (1.0 + cw) / 2.0; b1 = -(1.0 + cw); b2 = b0; break;
    }
    double a0 = 1.0 + alpha;
    p_filter->mB0 = (float)(b0 / a0);
    p_filter->mB1 = (float)(b1 / a0);
    p_filter->mB2 = (float)(b2 / a0);
    p_filter->mA1 = (float)(-2.0 * cw / a0);
    p_filter->mA2 = (float)((1.0 - alpha) / a0);
}

void synth_biquad_bandpass(SynthBiquad* p_filter, double hz, double q)
{
    synth_biquad_set(p_filter, BIQUAD_BANDPASS, hz, q);
    p_filter->mZ1 = p_filter->mZ2 = 0.0f;
}

void synth_biquad_lowpass(SynthBiquad* p_filter, double hz, double q)
{
    synth_biquad_set(p_filter, BIQUAD_LOWPASS, hz, q);
    p_filter->mZ1 = p_filter->mZ2 = 0.0f;
}

void synth_biquad_highpass(SynthBiquad* p_filter, double hz, double q)
{
    synth_biquad_set(p_filter, BIQUAD_HIGHPASS, hz, q);
    p_filter->mZ1 = p_filter->mZ2 = 0.0f;
}

void synth_biquad_retune_bandpass(SynthBiquad* p_filter, double hz, double q) { synth_biquad_set(p_filter, BIQUAD_BANDPASS, hz, q); }
void synth_biquad_retune_lowpass(SynthBiquad* p_filter, double hz, double q) { synth_biquad_set(p_filter, BIQUAD_LOWPASS, hz, q); }

float synth_biquad_run(SynthBiquad* p_filter, float x)
{
    // Transposed direct form II.
    float y = p_filter->mB0 * x + p_filter->mZ1;
    p_filter->mZ1 = p_filter->mB1 * x - p_filter->mA1 * y + p_filter->mZ2;
    p_filter->mZ2 = p_filter->mB2 * x - p_filter->mA2 * y;
    return y;
}

// ---------------------------------------------------------------------------
// Oscillators

static double synth_poly_blep(double t, double dt)
{
    if (dt <= 0.0) return 0.0;
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

static double synth_wrap(double phase) { return phase - floor(phase); }

float synth_saw(double phase, double dt)
{
    phase = synth_wrap(phase);
    return (float)(2.0 * phase - 1.0 - synth_poly_blep(phase, dt));
}

float synth_square(double phase, double dt, double width)
{
    phase = synth_wrap(phase);
    double value = phase < width ? 1.0 : -1.0;
    value += synth_poly_blep(phase, dt);
    value -= synth_poly_blep(synth_wrap(phase - width + 1.0), dt);
    return (float)value;
}

float synth_triangle(double phase)
{
    phase = synth_wrap(phase);
    return (float)(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
}

// ---------------------------------------------------------------------------
// Envelopes and buffers

float synth_env_perc(double t, double attack, double decay)
{
    if (t < 0.0) return 0.0f;
    if (t < attack) return (float)(t / attack);
    return (float)exp(-(t - attack) / decay);
}

float synth_env_ar(double t, double length, double attack, double release)
{
    if (t < 0.0 || t >= length) return 0.0f;
    double level = 1.0;
    if (attack > 0.0 && t < attack) level = t / attack;
    if (release > 0.0 && t > length - release) level = fmin(level, (length - t) / release);
    return (float)level;
}

void synth_mix(SynthBuffer* p_out, size_t at, const SynthBuffer& in, float gain, bool wrap)
{
    if (!wrap && at + in.size() > p_out->size()) p_out->resize(at + in.size(), 0.0f);
    size_t size = p_out->size();
    if (size == 0) return;
    float* p_dest = p_out->data();
    size_t from = 0;
    at %= size;
    while (from < in.size()) {
        size_t run = in.size() - from;
        if (run > size - at) run = size - at;
        for (size_t ii = 0; ii < run; ii++) p_dest[at + ii] += gain * in[from + ii];
        from += run;
        at = 0;
    }
}

void synth_normalize(SynthBuffer* p_buffer, float peak)
{
    float largest = 0.0f;
    for (float value : *p_buffer) largest = fmaxf(largest, fabsf(value));
    if (largest <= 0.0f) return;
    float scale = peak / largest;
    for (float& value : *p_buffer) value *= scale;
}

void synth_fade(SynthBuffer* p_buffer, double in_seconds, double out_seconds)
{
    size_t fade_in = synth_samples(in_seconds);
    size_t fade_out = synth_samples(out_seconds);
    size_t size = p_buffer->size();
    for (size_t ii = 0; ii < fade_in && ii < size; ii++) (*p_buffer)[ii] *= (float)ii / (float)fade_in;
    for (size_t ii = 0; ii < fade_out && ii < size; ii++) (*p_buffer)[size - 1 - ii] *= (float)ii / (float)fade_out;
}

float synth_drive(float x, float amount) { return tanhf(x * amount) / tanhf(amount); }

// ---------------------------------------------------------------------------
// Instruments

SynthBuffer synth_struck(double base_hz, const SynthPartial* p_partials, int count, double seconds, double attack)
{
    SynthBuffer out(synth_samples(seconds), 0.0f);
    for (int pp = 0; pp < count; pp++) {
        const SynthPartial& partial = p_partials[pp];
        double hz = base_hz * partial.mRatio;
        if (hz >= SYNTH_RATE * 0.45) continue;
        // Each partial is a close pair, beating slowly as real bells do.
        for (int twin = 0; twin < 2; twin++) {
            double f = hz * (twin == 0 ? 1.0 : 1.0 + 0.0015 * (pp + 1));
            double step = 2.0 * SYNTH_PI * f / SYNTH_RATE;
            double level = partial.mLevel * (twin == 0 ? 0.6 : 0.4);
            for (size_t ii = 0; ii < out.size(); ii++) {
                double t = (double)ii / SYNTH_RATE;
                out[ii] += (float)(level * synth_env_perc(t, attack, partial.mDecay) * sin(step * (double)ii));
            }
        }
    }
    // No click where the ringing is cut off.
    synth_fade(&out, 0.0, fmin(0.05, seconds / 4.0));
    return out;
}

SynthBuffer synth_pluck(double hz, double seconds, double brightness, uint32_t seed)
{
    SynthBuffer out(synth_samples(seconds), 0.0f);
    size_t period = (size_t)(SYNTH_RATE / hz);
    if (period < 2) period = 2;
    std::vector<float> line(period);
    SynthNoise noise;
    synth_noise_seed(&noise, seed);
    // The excitation: noise softened by the brightness.
    SynthOnePole soft;
    synth_onepole_init(&soft, 500.0 + brightness * 9000.0);
    for (size_t ii = 0; ii < period; ii++) line[ii] = synth_lowpass(&soft, synth_noise(&noise));
    double damping = 0.4985 + 0.0014 * brightness;
    size_t at = 0;
    for (size_t ii = 0; ii < out.size(); ii++) {
        size_t next = (at + 1) % period;
        float value = line[at];
        line[at] = (float)(damping * (line[at] + line[next]));
        out[ii] = value;
        at = next;
    }
    return out;
}

const SynthVowel SYNTH_VOWEL_AH = {760.0, 1180.0, 2600.0};
const SynthVowel SYNTH_VOWEL_OH = {480.0, 820.0, 2600.0};
const SynthVowel SYNTH_VOWEL_OO = {320.0, 720.0, 2400.0};
const SynthVowel SYNTH_VOWEL_EH = {560.0, 1750.0, 2600.0};
const SynthVowel SYNTH_VOWEL_EE = {300.0, 2250.0, 3000.0};

static double synth_blend3(const double* p_points, double middle, double u)
{
    if (u < middle) return p_points[0] + (p_points[1] - p_points[0]) * (u / middle);
    return p_points[1] + (p_points[2] - p_points[1]) * ((u - middle) / (1.0 - middle));
}

SynthBuffer synth_voice(const SynthVoiceSpec& voice_def)
{
    SynthBuffer out(synth_samples(voice_def.mSeconds), 0.0f);
    SynthNoise noise;
    synth_noise_seed(&noise, voice_def.mSeed);
    SynthBiquad formants[3];
    const double gains[3] = {1.0, 0.55, 0.25};
    const double qs[3] = {6.0, 9.0, 12.0};
    double middle = voice_def.mMiddle > 0.05 && voice_def.mMiddle < 0.95 ? voice_def.mMiddle : 0.5;
    double phase = 0.0;
    double vibrato_phase = synth_noise_unit(&noise);
    SynthOnePole breath_filter;
    synth_onepole_init(&breath_filter, 3000.0);
    for (size_t ii = 0; ii < out.size(); ii++) {
        double t = (double)ii / SYNTH_RATE;
        double u = t / voice_def.mSeconds;
        if (ii % 32 == 0) {
            for (int ff = 0; ff < 3; ff++) {
                double points[3] = {ff == 0 ? voice_def.mVowel[0].mF1 : ff == 1 ? voice_def.mVowel[0].mF2 : voice_def.mVowel[0].mF3,
                                    ff == 0 ? voice_def.mVowel[1].mF1 : ff == 1 ? voice_def.mVowel[1].mF2 : voice_def.mVowel[1].mF3,
                                    ff == 0 ? voice_def.mVowel[2].mF1 : ff == 1 ? voice_def.mVowel[2].mF2 : voice_def.mVowel[2].mF3};
                double hz = synth_blend3(points, middle, u);
                if (ii == 0) synth_biquad_bandpass(&formants[ff], hz, qs[ff]);
                else synth_biquad_retune_bandpass(&formants[ff], hz, qs[ff]);
            }
        }
        double pitch = synth_blend3(voice_def.mPitch, middle, u);
        vibrato_phase += voice_def.mVibratoHz / SYNTH_RATE;
        pitch *= 1.0 + voice_def.mVibratoDepth * sin(2.0 * SYNTH_PI * vibrato_phase);
        pitch *= 1.0 + 0.004 * synth_noise(&noise);   // jitter
        double dt = pitch / SYNTH_RATE;
        phase += dt;
        float source = (float)((1.0 - voice_def.mBreath) * synth_saw(phase, dt)) +
                       (float)(voice_def.mBreath * 1.5) * synth_lowpass(&breath_filter, synth_noise(&noise));
        float value = 0.0f;
        for (int ff = 0; ff < 3; ff++) value += (float)gains[ff] * synth_biquad_run(&formants[ff], source);
        out[ii] = value * synth_env_ar(t, voice_def.mSeconds, voice_def.mAttack, voice_def.mRelease);
    }
    return out;
}

SynthBuffer synth_crowd(const SynthVoiceSpec& voice_def, int voices, double spread_seconds, uint32_t seed)
{
    SynthNoise noise;
    synth_noise_seed(&noise, seed);
    SynthBuffer out(synth_samples(voice_def.mSeconds + spread_seconds), 0.0f);
    for (int vv = 0; vv < voices; vv++) {
        SynthVoiceSpec one = voice_def;
        // Men about an octave below women; each voice its own pitch.
        double register_scale = (vv % 3 == 2) ? 1.9 : 1.0;
        double spread = 0.8 + 0.45 * synth_noise_unit(&noise);
        for (int pp = 0; pp < 3; pp++) one.mPitch[pp] = voice_def.mPitch[pp] * register_scale * spread;
        for (int pp = 0; pp < 3; pp++) {
            double shift = register_scale > 1.0 ? 1.12 : 1.0;   // shorter vocal tracts
            one.mVowel[pp].mF1 *= shift;
            one.mVowel[pp].mF2 *= shift;
            one.mVowel[pp].mF3 *= shift;
        }
        one.mSeconds = voice_def.mSeconds * (0.7 + 0.3 * synth_noise_unit(&noise));
        one.mVibratoHz = voice_def.mVibratoHz * (0.7 + 0.6 * synth_noise_unit(&noise));
        one.mMiddle = fmin(0.8, fmax(0.2, voice_def.mMiddle + 0.15 * synth_noise(&noise)));
        one.mSeed = seed * 131u + (uint32_t)vv;
        SynthBuffer voice = synth_voice(one);
        size_t start = synth_samples(spread_seconds * synth_noise_unit(&noise));
        synth_mix(&out, start, voice, (float)(0.6 + 0.4 * synth_noise_unit(&noise)), false);
    }
    return out;
}
