// The venue music: the current track starts with the scene, a track that
// ends is followed by the next (after track 11 comes track 0), and the MUSIC
// button switches the music off and, at the next press, on again with the
// following track.
//
// A track that does not start (missing or unplayable file) is not followed
// by another attempt at once: the next track is tried after a wait that
// doubles with every failure in a row, so a venue without playable music
// does not open a file every frame. The MUSIC button is honoured meanwhile.
#include <cstdio>

#include "devices/controls.h"
#include "devices/sound_music.h"
#include "foundation/debug.h"
#include "game/scene/scene_manager.h"
#include "game/scene/scene_manager_internal.h"
#include "operator/nonvol.h"

static const ScenemgrMusicOps sStreamOps = {music_play, music_stop, music_is_playing};
static const ScenemgrMusicOps* spMusic = &sStreamOps;

static const VenueDef* spMusicVenue = nullptr;
static int32_t sMusicTrack = 0;
static bool sbMusicOn = true;
static float sMusicRetryWait = 0.0f;   // seconds before the next track may be tried
static float sMusicRetryDelay = 0.0f;  // the wait armed by the last failure

void scenemgr_set_music_ops(const ScenemgrMusicOps* p_ops)
{
    spMusic = p_ops != nullptr ? p_ops : &sStreamOps;
}

static void scenemgr_music_advance(void)
{
    sMusicTrack = (sMusicTrack + 1) % SCENEMGR_NUM_MUSIC_TRACKS;
}

// Starts the current track of the venue; a track that does not play arms
// the retry wait, one that plays clears it.
static void scenemgr_music_start_track(void)
{
    if (spMusicVenue == nullptr) return;
    float volume = (float)g_nonvol.music / 100.0f;
    spMusic->mpPlay(spMusicVenue->mMusicFiles[sMusicTrack], volume, 0);
    if (spMusic->mpIsPlaying()) {
        sMusicRetryDelay = 0.0f;
        sMusicRetryWait = 0.0f;
        return;
    }
    sMusicRetryDelay = sMusicRetryDelay <= 0.0f ? SCENEMGR_MUSIC_RETRY_FIRST : sMusicRetryDelay * 2.0f;
    if (sMusicRetryDelay > SCENEMGR_MUSIC_RETRY_MAX) sMusicRetryDelay = SCENEMGR_MUSIC_RETRY_MAX;
    sMusicRetryWait = sMusicRetryDelay;
    debug_printf("venue music: %s does not play, next track in %.0f s\n",
                 spMusicVenue->mMusicFiles[sMusicTrack], (double)sMusicRetryWait);
}

void scenemgr_music_begin(const VenueDef* p_venue)
{
    spMusicVenue = p_venue;
    sMusicRetryDelay = 0.0f;
    sMusicRetryWait = 0.0f;
    scenemgr_music_start_track();
    sbMusicOn = true;
}

void scenemgr_music_end(void)
{
    spMusic->mpStop();
    spMusicVenue = nullptr;
}

void scenemgr_music_reset(void)
{
    spMusicVenue = nullptr;
    sMusicTrack = 0;
    sbMusicOn = true;
    sMusicRetryWait = 0.0f;
    sMusicRetryDelay = 0.0f;
}

void scenemgr_update_music(float dt)
{
    bool b_pressed = controls_pressed(BUTTON_MUSIC);

    if (!sbMusicOn) {
        if (!b_pressed) return;
        sbMusicOn = true;
        scenemgr_music_advance();
        sMusicRetryDelay = 0.0f;
        scenemgr_music_start_track();
        if (spMusicVenue != nullptr) printf("Music ON: %s\n", spMusicVenue->mMusicFiles[sMusicTrack]);
        return;
    }

    bool b_playing = spMusic->mpIsPlaying();
    if (b_pressed) {
        // Off also while a broken track list waits for its next attempt.
        sbMusicOn = false;
        spMusic->mpStop();
        sMusicRetryWait = 0.0f;
        printf("Music OFF\n");
        return;
    }
    if (b_playing) return;

    // The track has ended (or the last one did not start).
    if (sMusicRetryWait > 0.0f) {
        sMusicRetryWait -= dt;
        return;
    }
    spMusic->mpStop();
    scenemgr_music_advance();
    scenemgr_music_start_track();
}
