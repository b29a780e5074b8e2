// Generator "sounds": the 47 effects of the game's sound table as
// "sounds/<file>" (16-bit mono 44100 Hz), each made to sound like its name:
// bells, a coin, puck and wood hits, pops and clicks, buzzers and horns, a
// crowd's reactions. The table and opponent names and the hanger call are
// spoken in the announcer's voice (kit_speech.h; a short chime per name
// stands in without a speech synthesiser). Every effect is levelled to the
// same loudness (its loud part's RMS), so that none stands far out.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/play/game_sounds.h"
#include "tools/datakit/datakit.h"
#include "tools/datakit/kit_speech.h"
#include "tools/datakit/synth.h"
#include "tools/datakit/wav_writer.h"

static const double PI = 3.14159265358979323846;

// A buffer of the given length filled by f(t) for each sample.
template <typename Fn>
static SynthBuffer sound_render(double seconds, Fn fn)
{
    // The callback runs once per sample in rising order, which lets the recipes keep filters,
    // noise and running phases in captured variables. It gets the time in seconds and also the
    // sample index, for tests that must fall on exact samples.
    SynthBuffer out(synth_samples(seconds));
    for (size_t ii = 0; ii < out.size(); ii++) out[ii] = fn((double)ii / SYNTH_RATE, ii);
    return out;
}

// ---------------------------------------------------------------------------
// Metal: bells, coins, chimes

static SynthBuffer sound_big_bell(uint32_t)
{
    // Church-bell partials: hum, prime, minor third, fifth, nominal and above.
    static const SynthPartial partials[] = {
        {0.5, 0.55, 4.0}, {1.0, 0.8, 3.0}, {1.19, 0.5, 2.2}, {1.5, 0.3, 1.8}, {2.0, 0.6, 1.5},
        {2.52, 0.25, 1.0}, {2.66, 0.2, 0.9}, {3.01, 0.2, 0.7}, {4.1, 0.12, 0.45}, {5.4, 0.08, 0.3},
    };
    // The ratios multiply the base of 220 Hz, so the hum lies at 110 Hz and the minor third near
    // 262 Hz.
    SynthBuffer out = synth_struck(220.0, partials, 10, 3.0, 0.002);
    SynthNoise noise;
    synth_noise_seed(&noise, 2);
    // The clapper's contact: a noise burst that fades in a straight line to nothing over 600
    // samples, about 14 ms. The second test keeps the loop inside the buffer if the bell is ever
    // made shorter than that.
    for (size_t ii = 0; ii < 600 && ii < out.size(); ii++) out[ii] += 0.3f * synth_noise(&noise) * (1.0f - ii / 600.0f);
    synth_fade(&out, 0.0, 0.3);
    return out;
}

static SynthBuffer sound_desk_bell(uint32_t)
{
    // Close to the ratios of a freely vibrating metal bar, which are far from whole multiples and
    // so sound metallic. At the base of 1760 Hz the top one lands near 15.7 kHz.
    static const SynthPartial partials[] = {{1.0, 1.0, 1.1}, {2.76, 0.45, 0.5}, {5.4, 0.25, 0.25}, {8.93, 0.1, 0.12}};
    SynthBuffer out = synth_struck(1760.0, partials, 4, 1.6, 0.001);
    synth_fade(&out, 0.0, 0.2);
    return out;
}

static SynthBuffer sound_fight_bell(uint32_t)
{
    // The ring bell: three quick strikes on a bright bell.
    static const SynthPartial partials[] = {{1.0, 1.0, 0.9}, {2.32, 0.5, 0.5}, {3.7, 0.35, 0.3}, {5.1, 0.2, 0.2}};
    SynthBuffer strike = synth_struck(980.0, partials, 4, 1.4, 0.001);
    SynthBuffer out(synth_samples(2.0), 0.0f);
    // The strikes start at 0, 0.18 and 0.36 s. The last one ends at 1.76 s, so all three ring out
    // in full inside the two seconds.
    for (int ss = 0; ss < 3; ss++) synth_mix(&out, synth_samples(0.18 * ss), strike, 1.0f, false);
    out.resize(synth_samples(2.0));
    synth_fade(&out, 0.0, 0.3);
    return out;
}

static SynthBuffer sound_gong(uint32_t)
{
    static const SynthPartial partials[] = {
        {1.0, 1.0, 3.0}, {1.47, 0.6, 2.6}, {2.09, 0.55, 2.2}, {2.56, 0.4, 1.8}, {3.18, 0.35, 1.5},
        {3.9, 0.3, 1.2}, {4.6, 0.25, 1.0}, {5.8, 0.2, 0.8}, {7.1, 0.15, 0.6}, {9.3, 0.1, 0.4},
    };
    SynthBuffer out = synth_struck(82.0, partials, 10, 3.0, 0.03);
    // The shimmer swells after the strike.
    SynthNoise noise;
    synth_noise_seed(&noise, 11);
    SynthBiquad band;
    // The shimmer is noise narrowed to a band round 1200 Hz, well above the highest struck partial
    // (82 * 9.3, about 763 Hz), so it stays audible as a layer of its own.
    synth_biquad_bandpass(&band, 1200.0, 2.0);
    for (size_t ii = 0; ii < out.size(); ii++) {
        double t = (double)ii / SYNTH_RATE;
        // The envelope t / 0.4 * exp(1 - t / 0.4) starts at 0, peaks at exactly 1 when t is 0.4 s,
        // and has sunk to about 0.41 by 1.2 s. Changing the swell time means changing both 0.4s,
        // or the peak is no longer 1.
        out[ii] += 0.25f * synth_biquad_run(&band, synth_noise(&noise)) * (float)(t / 0.4 * exp(1.0 - t / 0.4));
    }
    synth_fade(&out, 0.0, 0.4);
    return out;
}

static SynthBuffer sound_ting(uint32_t)
{
    // The first three ratios of the desk bell, an octave higher. The third already reaches 19008
    // Hz; the desk bell's fourth, 8.93, would need 31434 Hz, more than the 22050 Hz that a 44100
    // Hz file can hold.
    static const SynthPartial partials[] = {{1.0, 1.0, 0.5}, {2.76, 0.3, 0.25}, {5.4, 0.15, 0.12}};
    SynthBuffer out = synth_struck(3520.0, partials, 3, 0.8, 0.0005);
    synth_fade(&out, 0.0, 0.1);
    return out;
}

static SynthBuffer sound_ching(uint32_t)
{
    // A coin dropping into the box: a bright clink, then a second bounce.
    static const SynthPartial partials[] = {{1.0, 1.0, 0.28}, {1.52, 0.7, 0.22}, {2.4, 0.5, 0.15}, {3.3, 0.3, 0.1}};
    SynthBuffer clink = synth_struck(2900.0, partials, 4, 0.6, 0.0003);
    SynthBuffer out(synth_samples(0.7), 0.0f);
    synth_mix(&out, 0, clink, 1.0f, false);
    // The bounces come closer together and weaker, as a settling coin's do: gaps of 90 and then 60
    // ms, at 0.55 and 0.25 of the first clink.
    synth_mix(&out, synth_samples(0.09), clink, 0.55f, false);
    synth_mix(&out, synth_samples(0.15), clink, 0.25f, false);
    // The last clink runs to 0.75 s, past the wanted 0.7 s, so the length is set again before the
    // fade; the fade then ends on the true last sample.
    out.resize(synth_samples(0.7));
    SynthNoise noise;
    synth_noise_seed(&noise, 6);
    SynthOnePole high;
    synth_onepole_init(&high, 5000.0);
    // The first contact gets 10 ms of hiss above the clink. This loop has no check against the
    // buffer's size and relies on the effect being longer than 10 ms.
    for (size_t ii = 0; ii < synth_samples(0.01); ii++) out[ii] += 0.5f * synth_highpass(&high, synth_noise(&noise));
    synth_fade(&out, 0.0, 0.1);
    return out;
}

static SynthBuffer sound_bonus(uint32_t)
{
    // A bright rising arpeggio.
    static const double notes[] = {72, 76, 79, 84, 88};
    SynthBuffer out(synth_samples(0.9), 0.0f);
    for (int nn = 0; nn < 5; nn++) {
        double hz = synth_midi_hz(notes[nn]);
        // Each note is a square wave with a sine one octave up (twice the phase) for brightness.
        // The notes start 70 ms apart but last 450 ms, so they overlap into a chord; the last ends
        // at 0.73 s.
        SynthBuffer note = sound_render(0.45, [&](double t, size_t) {
            double phase = hz * t;
            return (0.6f * synth_square(phase, hz / SYNTH_RATE, 0.5) + 0.4f * (float)sin(2 * PI * 2 * phase)) *
                   synth_env_perc(t, 0.004, 0.12);
        });
        synth_mix(&out, synth_samples(0.07 * nn), note, 0.6f, false);
    }
    out.resize(synth_samples(0.9));
    synth_fade(&out, 0.0, 0.1);
    return out;
}

// ---------------------------------------------------------------------------
// Hits, clicks and pops

// A hard, short knock: resonances excited by a click.
static SynthBuffer sound_knock(double seconds, const double* p_hz, const double* p_decay, int count, double click,
                               uint32_t seed)
{
    // p_hz and p_decay must each hold count entries, and count may be at most 4, the size of the
    // filter array below. click sets only how much of the raw burst is heard directly, not how
    // hard the resonances are struck.
    SynthNoise noise;
    synth_noise_seed(&noise, seed);
    SynthBuffer out(synth_samples(seconds), 0.0f);
    SynthBiquad bands[4];
    for (int bb = 0; bb < count; bb++) synth_biquad_bandpass(&bands[bb], p_hz[bb], 25.0);
    for (size_t ii = 0; ii < out.size(); ii++) {
        double t = (double)ii / SYNTH_RATE;
        // The excitation lasts 90 samples, about 2 ms. After that the filters are fed zeros but
        // must still be run, because their ringing is the body of the knock.
        float excite = ii < 90 ? synth_noise(&noise) * (1.0f - ii / 90.0f) : 0.0f;
        float value = (float)click * excite;
        for (int bb = 0; bb < count; bb++) {
            // The extra decay shortens each filter's own ringing to the wanted time. Dividing by
            // count keeps the sum from growing with the number of resonances.
            value += 6.0f * synth_biquad_run(&bands[bb], excite) * (float)exp(-t / p_decay[bb]) / (float)count;
        }
        out[ii] = value;
    }
    return out;
}

static SynthBuffer sound_puck_hit(uint32_t variant)
{
    // Puck on puck: a hard clack of heavy discs.
    static const double hz[2][3] = {{1850.0, 3120.0, 4700.0}, {1620.0, 2790.0, 4300.0}};
    static const double decay[3] = {0.03, 0.02, 0.012};
    // variant indexes the frequency rows directly, so it must be 0 or 1. Variant 1 is the lower
    // clack, and its different seed also gives it a different click.
    SynthBuffer out = sound_knock(0.15, hz[variant], decay, 3, 0.6, 22 + variant);
    // The body of the discs.
    for (size_t ii = 0; ii < out.size(); ii++) {
        double t = (double)ii / SYNTH_RATE;
        // A low sine, 460 or 410 Hz by variant, adds weight under the high resonances. It starts
        // at zero phase, so it adds no click of its own.
        out[ii] += 0.35f * (float)(sin(2 * PI * (variant ? 410.0 : 460.0) * t) * exp(-t / 0.02));
    }
    return out;
}

// Fewer, lower and longer resonances than the puck hit, with less raw click, turn the same knock
// into wood.
static SynthBuffer sound_wood_hit(uint32_t)
{
    static const double hz[2] = {820.0, 2150.0};
    static const double decay[2] = {0.045, 0.02};
    return sound_knock(0.2, hz, decay, 2, 0.3, 29);
}

static SynthBuffer sound_carpet_hit(uint32_t)
{
    // A muffled thud on the padded channel floor.
    SynthNoise noise;
    synth_noise_seed(&noise, 5);
    SynthOnePole soft;
    synth_onepole_init(&soft, 350.0);
    return sound_render(0.22, [&](double t, size_t) {
        // The pitch is multiplied by t instead of being summed, so the heard frequency is the
        // slope of pitch * t: it starts at 120 Hz, dips to about 63 Hz near 40 ms and then settles
        // at 70 Hz. Keep this in mind when tuning the two constants.
        double pitch = 70.0 + 50.0 * exp(-t / 0.02);
        float thump = (float)(sin(2 * PI * pitch * t) * exp(-t / 0.05));
        float dust = synth_lowpass(&soft, synth_noise(&noise)) * (float)exp(-t / 0.03);
        return 0.8f * thump + 1.4f * dust;
    });
}

static SynthBuffer sound_click(uint32_t)
{
    SynthNoise noise;
    synth_noise_seed(&noise, 7);
    SynthOnePole high;
    synth_onepole_init(&high, 2000.0);
    return sound_render(0.035, [&](double t, size_t ii) {
        // The high-pass filter is not run after sample 130, about 3 ms. The straight fade has
        // brought the tick to almost nothing by then, so the stop is not heard.
        float tick = ii < 130 ? synth_highpass(&high, synth_noise(&noise)) * (1.0f - ii / 130.0f) : 0.0f;
        return 0.8f * tick + 0.5f * (float)(sin(2 * PI * 3200.0 * t) * exp(-t / 0.004));
    });
}

static SynthBuffer sound_pop(uint32_t variant)
{
    // A cork-like pop: a fast upward sweep, a little breath.
    static const double base[3] = {500.0, 700.0, 950.0};
    // variant must be 0, 1 or 2; a higher one gives a higher pop.
    double start = base[variant];
    SynthNoise noise;
    synth_noise_seed(&noise, 19 + variant);
    double phase = 0.0;
    return sound_render(0.09, [&](double t, size_t) {
        double hz = start * (1.0 + 1.8 * (1.0 - exp(-t / 0.012)));
        // The frequency changes on every sample, so the phase is summed step by step; sin(2 * PI *
        // hz * t) would give a different sweep. For variant 0 the pitch rises from 500 Hz towards
        // 1400 Hz and passes about 1070 Hz at 12 ms.
        phase += hz / SYNTH_RATE;
        float body = (float)(sin(2 * PI * phase) * synth_env_perc(t, 0.0015, 0.018));
        float air = synth_noise(&noise) * (float)exp(-t / 0.004);
        return 0.9f * body + 0.25f * air;
    });
}

static SynthBuffer sound_gunshot(uint32_t)
{
    SynthNoise noise;
    synth_noise_seed(&noise, 12);
    SynthBiquad sweep;
    synth_biquad_lowpass(&sweep, 8000.0, 0.7);
    return sound_render(0.9, [&](double t, size_t ii) {
        // The crack darkens as it dies away: the cutoff falls from 7300 Hz towards 300 Hz and is
        // near 2875 Hz at 50 ms. It is updated only every 32 samples (0.7 ms), which is fine
        // enough for the ear. The update at sample 0 replaces the 8000 Hz set above.
        if (ii % 32 == 0) synth_biquad_retune_lowpass(&sweep, 300.0 + 7000.0 * exp(-t / 0.05), 0.7);
        float crack = synth_biquad_run(&sweep, synth_noise(&noise)) * synth_env_perc(t, 0.0005, 0.09);
        float boom = (float)(sin(2 * PI * (45.0 + 60.0 * exp(-t / 0.03)) * t) * exp(-t / 0.15));
        // The echo joins only after 50 ms, so that it does not blur the crack. The noise is drawn
        // before then too, as the switch is a factor and not a branch.
        float tail = 0.15f * synth_noise(&noise) * (float)exp(-t / 0.25) * (t > 0.05 ? 1.0f : 0.0f);
        return 1.3f * crack + 0.7f * boom + tail;
    });
}

static SynthBuffer sound_stopwatch(uint32_t)
{
    // One second of tick-tock that loops: four ticks.
    SynthBuffer out(synth_samples(1.0), 0.0f);
    static const double tick_hz[2] = {4200.0, 3600.0};
    static const double decay[1] = {0.006};
    for (int tt = 0; tt < 4; tt++) {
        // High and low ticks alternate. The number of ticks must stay even, or two of the same
        // pitch would meet where the loop joins.
        double hz[1] = {tick_hz[tt % 2]};
        SynthBuffer tick = sound_knock(0.03, hz, decay, 1, 0.4, 25 + tt);
        synth_mix(&out, synth_samples(0.25 * tt), tick, 1.0f, true);
    }
    // No fade here: the last tick starts at 0.75 s and ends at 0.78 s, and the silence after it is
    // the normal gap before the loop's first tick.
    return out;
}

static SynthBuffer sound_harp(uint32_t)
{
    // An upward glissando over a pentatonic scale.
    static const double notes[] = {60, 62, 64, 67, 69, 72, 74, 76, 79, 81};
    SynthBuffer out(synth_samples(2.0), 0.0f);
    for (int nn = 0; nn < 10; nn++) {
        // Each string gets its own seed, so the plucks are not copies of one another. The last
        // starts at 0.495 s and ends at 1.895 s, inside the two seconds.
        SynthBuffer string = synth_pluck(synth_midi_hz(notes[nn]), 1.4, 0.45, 130 + nn);
        synth_mix(&out, synth_samples(0.055 * nn), string, 0.5f, false);
    }
    out.resize(synth_samples(2.0));
    synth_fade(&out, 0.0, 0.3);
    return out;
}

static SynthBuffer sound_pluck_one(uint32_t)
{
    SynthBuffer out = synth_pluck(synth_midi_hz(55), 0.9, 0.6, 18);
    synth_fade(&out, 0.0, 0.15);
    return out;
}

// ---------------------------------------------------------------------------
// Buzzers, horns and the sad trombone

static SynthBuffer sound_tone_sequence(const double* p_notes, const double* p_lengths, int count, double width,
                                       double cutoff)
{
    // Plays the notes one after another. The buffer starts empty and each note is mixed in at the
    // current end, so the total length is the sum of p_lengths.
    SynthBuffer out;
    SynthBiquad tone;
    // One filter serves the whole sequence, so its state carries over from note to note instead of
    // starting afresh at each join.
    synth_biquad_lowpass(&tone, cutoff, 0.9);
    for (int nn = 0; nn < count; nn++) {
        double hz = synth_midi_hz(p_notes[nn]);
        SynthBuffer note = sound_render(p_lengths[nn], [&](double t, size_t) {
            double phase = hz * t;
            // The saw runs 0.3 percent sharp of the square, so the two drift slowly against each
            // other and the tone sounds thicker than a single oscillator. width is the square's
            // duty cycle.
            float value = 0.6f * synth_square(phase, hz / SYNTH_RATE, width) + 0.4f * synth_saw(phase * 1.003, hz / SYNTH_RATE);
            return synth_biquad_run(&tone, value) * synth_env_ar(t, p_lengths[nn], 0.01, 0.03);
        });
        synth_mix(&out, out.size(), note, 1.0f, false);
    }
    return out;
}

static SynthBuffer sound_buzzer(uint32_t)
{
    // A harsh game-show buzzer, rattling at 30 Hz.
    SynthBuffer out = sound_render(0.8, [&](double t, size_t) {
        double hz = 110.0;
        // The pulse lies a fifth above the saw (165 against 110 Hz). Together they repeat 55 times
        // a second, which gives the low growl.
        float value = 0.5f * synth_saw(hz * t, hz / SYNTH_RATE) + 0.5f * synth_square(hz * 1.5 * t, 1.5 * hz / SYNTH_RATE, 0.3);
        float rattle = 0.7f + 0.3f * (float)sin(2 * PI * 30.0 * t);
        // The rattle, which swings between 0.4 and 1, is applied before the distortion, so it
        // changes the harshness as well as the loudness.
        return synth_drive(value * rattle, 2.5f) * synth_env_ar(t, 0.8, 0.005, 0.04);
    });
    return out;
}

// Two notes falling by five semitones, the second longer. The low cutoff keeps the refusal dull
// beside the brighter mistake sound.
static SynthBuffer sound_reject(uint32_t)
{
    static const double notes[] = {50, 45};
    static const double lengths[] = {0.16, 0.3};
    return sound_tone_sequence(notes, lengths, 2, 0.5, 1400.0);
}

static SynthBuffer sound_mistake(uint32_t)
{
    // "Uh-oh": a falling minor third.
    static const double notes[] = {67, 63};
    static const double lengths[] = {0.2, 0.4};
    return sound_tone_sequence(notes, lengths, 2, 0.35, 2200.0);
}

static SynthBuffer sound_truck_horn(uint32_t)
{
    // Two air horns a major third apart, with a swell.
    SynthBiquad tone;
    synth_biquad_lowpass(&tone, 1800.0, 0.8);
    return sound_render(1.3, [&](double t, size_t) {
        float value = 0.0f;
        for (double hz : {164.0, 207.0, 246.0}) value += synth_saw(hz * t, hz / SYNTH_RATE);
        // The onset has two stages: a quick rise over 60 ms to 0.88, then a slow one to 1 at 0.3
        // s. This replaces the envelope's attack, which is therefore 0 on the next line.
        float swell = (float)fmin(1.0, t / 0.06) * (0.85f + 0.15f * (float)fmin(1.0, t / 0.3));
        // Three saws can add up to about 3, so the factor 0.6 decides how hard they push into the
        // distortion. Adding or removing a tone changes the timbre as well as the volume.
        return synth_drive(synth_biquad_run(&tone, value) * 0.6f, 2.0f) * swell * synth_env_ar(t, 1.3, 0.0, 0.12);
    });
}

static SynthBuffer sound_whawhawha(uint32_t)
{
    // The sad trombone: three short falling notes and a long wobbling one,
    // each opening and closing like a plunger mute.
    static const double notes[] = {55, 54, 53, 52};
    static const double lengths[] = {0.38, 0.38, 0.38, 1.1};
    SynthBuffer out;
    for (int nn = 0; nn < 4; nn++) {
        double hz = synth_midi_hz(notes[nn]);
        double length = lengths[nn];
        SynthBiquad mute;
        synth_biquad_lowpass(&mute, 400.0, 2.0);
        double phase = 0.0;
        SynthBuffer note = sound_render(length, [&](double t, size_t ii) {
            double wobble = nn == 3 ? 1.0 + 0.02 * sin(2 * PI * 5.0 * t) : 1.0;
            phase += hz * wobble / SYNTH_RATE;
            // open runs from 0 to 1 and moves the cutoff between 350 and 1950 Hz. A short note
            // opens and closes once. The last one starts closed, is fully open at 0.25 s and
            // repeats every half second, so it gives a little over two "wa"s in its 1.1 s.
            double open = nn == 3 ? 0.5 + 0.5 * sin(2 * PI * 2.0 * t - PI / 2) : sin(PI * t / length);
            if (ii % 32 == 0) synth_biquad_retune_lowpass(&mute, 350.0 + 1600.0 * open, 2.0);
            float value = synth_saw(phase, hz / SYNTH_RATE);
            return synth_biquad_run(&mute, value) * synth_env_ar(t, length, 0.02, 0.06);
        });
        synth_mix(&out, out.size(), note, 1.0f, false);
    }
    return out;
}

// ---------------------------------------------------------------------------
// The crowd

static SynthVoiceSpec sound_crowd_spec(double seconds, const SynthVowel& a, const SynthVowel& b, const SynthVowel& c,
                                       double p0, double p1, double p2, double middle)
{
    // Builds the common crowd voice, gliding through three pitches and three vowels. Callers may
    // override attack and breath afterwards. The seed is left at zero here, since the callers hand
    // synth_crowd a seed of its own.
    SynthVoiceSpec voice_def = {};
    voice_def.mSeconds = seconds;
    voice_def.mPitch[0] = p0;
    voice_def.mPitch[1] = p1;
    voice_def.mPitch[2] = p2;
    voice_def.mVowel[0] = a;
    voice_def.mVowel[1] = b;
    voice_def.mVowel[2] = c;
    voice_def.mMiddle = middle;
    voice_def.mVibratoHz = 5.0;
    voice_def.mVibratoDepth = 0.015;
    voice_def.mBreath = 0.25;
    voice_def.mAttack = 0.12;
    // The release scales with the length, so long and short calls die away in the same proportion.
    voice_def.mRelease = seconds * 0.5;
    return voice_def;
}

static SynthBuffer sound_crowd_finish(SynthBuffer out, double seconds)
{
    // Cuts or pads with silence to the exact length first, so that the fade-out lands on the real
    // end.
    out.resize(synth_samples(seconds), 0.0f);
    synth_fade(&out, 0.02, 0.25);
    return out;
}

static SynthBuffer sound_aaah(uint32_t variant)
{
    // A disappointed "aaah", falling.
    SynthVoiceSpec voice_def = sound_crowd_spec(variant ? 1.4 : 1.7, SYNTH_VOWEL_AH, SYNTH_VOWEL_AH, SYNTH_VOWEL_OH,
                                           variant ? 170.0 : 150.0, 140.0, 105.0, 0.35);
    // The 0.2 given to synth_crowd is added to the final length as well, which leaves room for
    // voices that start late: 1.9 s in all for variant 0. The other crowd calls pair their two
    // values in the same way, so change both together.
    return sound_crowd_finish(synth_crowd(voice_def, 22, 0.2, 100 + variant), voice_def.mSeconds + 0.2);
}

static SynthBuffer sound_oh(uint32_t variant)
{
    SynthVoiceSpec voice_def = sound_crowd_spec(variant ? 1.0 : 0.8, SYNTH_VOWEL_OH, SYNTH_VOWEL_OH, SYNTH_VOWEL_OO,
                                           variant ? 190.0 : 160.0, variant ? 175.0 : 150.0, 120.0, 0.3);
    // A sharper start than the default 0.12 s, since an "oh" is a sudden reaction.
    voice_def.mAttack = 0.05;
    return sound_crowd_finish(synth_crowd(voice_def, 20, 0.12, 150 + variant), voice_def.mSeconds + 0.12);
}

static SynthBuffer sound_oooh(uint32_t)
{
    // An impressed "oooh", rising then falling.
    SynthVoiceSpec voice_def = sound_crowd_spec(1.5, SYNTH_VOWEL_OO, SYNTH_VOWEL_OO, SYNTH_VOWEL_OO, 140.0, 210.0, 150.0, 0.45);
    // 1.65 is the 1.5 s of the voice plus the 0.15 given to synth_crowd, written out by hand.
    return sound_crowd_finish(synth_crowd(voice_def, 22, 0.15, 170), 1.65);
}

static SynthBuffer sound_wow(uint32_t variant)
{
    // "Wow": oo, open to ah, close back to oo.
    SynthVoiceSpec voice_def = sound_crowd_spec(variant ? 1.1 : 0.9, SYNTH_VOWEL_OO, SYNTH_VOWEL_AH, SYNTH_VOWEL_OO,
                                           variant ? 150.0 : 130.0, variant ? 240.0 : 200.0, 140.0, 0.4);
    voice_def.mAttack = 0.04;
    return sound_crowd_finish(synth_crowd(voice_def, 22, 0.12, 300 + variant), voice_def.mSeconds + 0.12);
}

static SynthBuffer sound_yell(uint32_t)
{
    // A cheer: "yeah!" rising, loud and breathy, with whistles on top.
    SynthVoiceSpec voice_def = sound_crowd_spec(1.4, SYNTH_VOWEL_EE, SYNTH_VOWEL_EH, SYNTH_VOWEL_AH, 180.0, 260.0, 230.0, 0.25);
    voice_def.mBreath = 0.4;
    voice_def.mAttack = 0.03;
    SynthBuffer out = synth_crowd(voice_def, 28, 0.15, 320);
    SynthBuffer whistle = sound_render(0.9, [&](double t, size_t) {
        // As the phase is hz * t, the heard pitch bends more than hz itself: it is 2800 Hz in the
        // middle but drops to about 315 Hz at the very end, where the release has already made it
        // quiet.
        double hz = 2200.0 + 600.0 * sin(PI * t / 0.9);
        return (float)(sin(2 * PI * hz * t) * synth_env_ar(t, 0.9, 0.05, 0.3));
    });
    // The crowd is brought to a known peak before the whistle goes in, so that 0.12 is a fixed
    // share whatever level the summed voices reach.
    synth_normalize(&out, 1.0f);
    synth_mix(&out, synth_samples(0.2), whistle, 0.12f, false);
    return sound_crowd_finish(out, 1.6);
}

static SynthBuffer sound_crowd_loop(uint32_t)
{
    // Three seconds of bar murmur that loops: short mumbled syllables of
    // changing vowels, placed round the loop.
    const double seconds = 3.0;
    SynthBuffer out(synth_samples(seconds), 0.0f);
    SynthNoise noise;
    synth_noise_seed(&noise, 8);
    const SynthVowel* vowels[] = {&SYNTH_VOWEL_AH, &SYNTH_VOWEL_OH, &SYNTH_VOWEL_EH, &SYNTH_VOWEL_OO, &SYNTH_VOWEL_EE};
    for (int ss = 0; ss < 140; ss++) {
        SynthVoiceSpec voice_def = {};
        // Syllables last 0.12 to 0.37 s. With 140 of them in three seconds, about eleven sound at
        // once on average, enough to hide single voices.
        voice_def.mSeconds = 0.12 + 0.25 * synth_noise_unit(&noise);
        // Every third speaker is high and the others low, each shifted by up to 15 percent either
        // way.
        double pitch = (ss % 3 == 2 ? 210.0 : 115.0) * (0.85 + 0.3 * synth_noise_unit(&noise));
        voice_def.mPitch[0] = pitch;
        voice_def.mPitch[1] = pitch * (0.95 + 0.15 * synth_noise_unit(&noise));
        voice_def.mPitch[2] = pitch * 0.9;
        // The factor 4.99 keeps the truncated index within 0 to 4 even when the random value is
        // exactly 1.
        for (int vv = 0; vv < 3; vv++) voice_def.mVowel[vv] = *vowels[(int)(synth_noise_unit(&noise) * 4.99f)];
        voice_def.mMiddle = 0.5;
        voice_def.mVibratoHz = 4.0;
        voice_def.mVibratoDepth = 0.01;
        voice_def.mBreath = 0.35;
        voice_def.mAttack = 0.03;
        voice_def.mRelease = 0.06;
        // synth_voice is called directly here, without synth_crowd, so each syllable needs its own
        // seed.
        voice_def.mSeed = 800u + (uint32_t)ss;
        SynthBuffer syllable = synth_voice(voice_def);
        // Syllables start anywhere in the loop, and the final true lets one that overruns the end
        // continue at the start, so no voice is cut at the join.
        synth_mix(&out, (size_t)(synth_noise_unit(&noise) * out.size()), syllable,
                  0.3f + 0.4f * synth_noise_unit(&noise), true);
    }
    // The room: a soft bed of noise.
    SynthBiquad room;
    synth_biquad_bandpass(&room, 700.0, 0.7);
    for (size_t ii = 0; ii < out.size(); ii++) out[ii] += 0.08f * synth_biquad_run(&room, synth_noise(&noise));
    // Left without a fade, which would be heard as a dip each time round the loop.
    return out;
}

// ---------------------------------------------------------------------------
// Spoken names

static const char* const SPOKEN_TEXTS[GAME_SOUND_COUNT] = {
    // Rows 33 to 46; the others are not spoken.
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "Beginner", "Professional", "Pyramid", "Bumper", "Lucky thirteen",
    "Tarvik", "Vuno", "Belto", "Zeppa", "Morvessia", "Krondal", "Ulvo", "Vastrel",
    "Hanger!",
};

// The spoken rows, made before the effects, all at once (kit_speech.h).
static SynthBuffer sSpoken[GAME_SOUND_COUNT];
// Set for a row when speech was made for it. The flags start out false, so a row that was never
// spoken uses its chime.
static bool sbSpoken[GAME_SOUND_COUNT];

// Must run before any sound_spoken call, or every name would come out as a chime.
static void sound_speak_all(void)
{
    std::vector<KitSpeechJob> jobs;
    std::vector<int> rows;
    for (int ii = 0; ii < GAME_SOUND_COUNT; ii++) {
        if (SPOKEN_TEXTS[ii] == nullptr) continue;
        KitSpeechJob job;
        job.mText = SPOKEN_TEXTS[ii];
        jobs.push_back(job);
        // Jobs are packed without the silent rows, so this list maps them back: job 0 is row 33.
        // The results are read by the same position and must come back in job order.
        rows.push_back(ii);
    }
    std::vector<SynthBuffer> spoken;
    kit_speak_all(jobs, &spoken, 6);
    for (size_t jj = 0; jj < rows.size(); jj++) {
        // An empty result means that no speech was made for this text.
        sbSpoken[rows[jj]] = !spoken[jj].empty();
        sSpoken[rows[jj]] = spoken[jj];
    }
}

// Without the speech synthesiser: a three-note chime of its own per name.
static SynthBuffer sound_name_chime(uint32_t index)
{
    static const double scale[] = {0, 2, 4, 7, 9, 12, 14, 16};
    SynthBuffer out(synth_samples(0.9), 0.0f);
    for (int nn = 0; nn < 3; nn++) {
        // The row number picks both the starting step and the stride through the eight-step scale.
        // Row 33 starts at step 3 with stride 4, so it takes steps 3, 7 and 3: notes 74, 83 and
        // 74. The 8 must match the length of scale.
        double note = 67 + scale[(index * 3 + nn * (index % 5 + 1)) % 8];
        SynthBuffer tone = synth_pluck(synth_midi_hz(note), 0.6, 0.7, index * 7 + nn);
        synth_mix(&out, synth_samples(0.12 * nn), tone, 0.6f, false);
    }
    out.resize(synth_samples(0.9));
    return out;
}

// index is a row of the sound table, not a variation number; the recipes pass 33 to 46 for it.
static SynthBuffer sound_spoken(uint32_t index)
{
    if (!sbSpoken[index]) return sound_name_chime(index);
    return sSpoken[index];
}

// ---------------------------------------------------------------------------
// The table of effects, in the sound table's order

struct SoundRecipe {
    SynthBuffer (*mpMake)(uint32_t variant);
    // Handed to mpMake unchecked. Most recipes ignore it or use it to choose a variation, often as
    // an array index, while sound_spoken takes it as the row number.
    uint32_t mVariant;
    float mLevel;  // loudness against KIT_LEVEL_RMS (1: the common level)
};

// Rows are matched to game_sound_defs purely by position, and the names at the side are only
// labels. A sound added to the table needs a row here at the same place; a missing last row would
// leave mpMake null, and it is called without a check.
static const SoundRecipe sSoundRecipes[GAME_SOUND_COUNT] = {
    {sound_aaah, 0, 1.0f},          // aaah1
    {sound_aaah, 1, 1.0f},          // aaah2
    {sound_big_bell, 0, 1.0f},      // bigbell
    {sound_bonus, 0, 1.0f},         // bonus
    {sound_buzzer, 0, 1.0f},        // buzzer4
    {sound_carpet_hit, 0, 1.0f},    // carpet_hit_1
    {sound_ching, 0, 1.0f},         // ching
    {sound_click, 0, 1.0f},         // click1
    {sound_crowd_loop, 0, 0.7f},    // crowdloop: a bed under the rest
    {sound_desk_bell, 0, 1.0f},     // deskbell
    {sound_fight_bell, 0, 1.0f},    // fightbell
    {sound_gong, 0, 1.0f},          // gong
    {sound_gunshot, 0, 1.0f},       // gunshot
    {sound_harp, 0, 1.0f},          // harp
    {sound_mistake, 0, 1.0f},       // mistake
    {sound_oh, 0, 1.0f},            // oh1
    {sound_oh, 1, 1.0f},            // oh2
    {sound_oooh, 0, 1.0f},          // oooh1
    {sound_pluck_one, 0, 1.0f},     // pluck
    {sound_pop, 0, 1.0f},           // pop1
    {sound_pop, 1, 1.0f},           // pop2
    {sound_pop, 2, 1.0f},           // pop3
    {sound_puck_hit, 0, 1.0f},      // puck_hit_1
    {sound_puck_hit, 1, 1.0f},      // puck_hit_2
    {sound_reject, 0, 1.0f},        // reject
    {sound_stopwatch, 0, 1.0f},     // stopwatch
    {sound_ting, 0, 1.0f},          // ting
    {sound_truck_horn, 0, 1.0f},    // truck_horn
    {sound_whawhawha, 0, 1.0f},     // whawhawha
    {sound_wood_hit, 0, 1.0f},      // wood_hit_1
    {sound_wow, 0, 1.0f},           // wow1
    {sound_wow, 1, 1.0f},           // wow2
    {sound_yell, 0, 1.0f},          // yell
    {sound_spoken, 33, 1.0f},       // table-beginner
    {sound_spoken, 34, 1.0f},       // table-pro
    {sound_spoken, 35, 1.0f},       // table-pyramid
    {sound_spoken, 36, 1.0f},       // table-bumper
    {sound_spoken, 37, 1.0f},       // table-luckythirteen
    {sound_spoken, 38, 1.0f},       // opponent_tarvik
    {sound_spoken, 39, 1.0f},       // opponent_vuno
    {sound_spoken, 40, 1.0f},       // opponent_belto
    {sound_spoken, 41, 1.0f},       // opponent_zeppa
    {sound_spoken, 42, 1.0f},       // opponent_morvessia
    {sound_spoken, 43, 1.0f},       // opponent_krondal
    {sound_spoken, 44, 1.0f},       // opponent_ulvo
    {sound_spoken, 45, 1.0f},       // opponent_vastrel
    {sound_spoken, 46, 1.0f},       // hanger
};

static bool datakit_sounds(DatakitContext* p_ctx)
{
    bool b_ok = true;
    sound_speak_all();
    for (int ii = 0; ii < GAME_SOUND_COUNT; ii++) {
        SynthBuffer samples = sSoundRecipes[ii].mpMake(sSoundRecipes[ii].mVariant);
        // Levelling comes last and sets the overall loudness, so the gains inside a recipe decide
        // only the balance of its parts. To make an effect louder or softer, change its mLevel.
        kit_level(&samples, KIT_LEVEL_RMS * sSoundRecipes[ii].mLevel, KIT_LEVEL_MAX_PEAK);
        std::string path = std::string("sounds/") + game_sound_defs[ii].mpFileName;
        // The write stands before the && so that a failed file does not stop the remaining ones
        // from being written; the failure is still reported at the end.
        b_ok = datakit_write_wav(p_ctx, path.c_str(), samples) && b_ok;
    }
    return b_ok;
}

DATAKIT_GENERATOR(sounds, datakit_sounds);
