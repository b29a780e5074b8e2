// The announcer's event calls that the play modes make as a game goes on.
// Each looks at the game and the round, offers the situation phrases that
// fit, lets the chooser pick one or none and (most) queues a short pause.
// The versus calls take the game's facts as an AnnouncerGame record
// (announcer/announcer_phrases.h) that the play mode fills. Main thread only.
#pragma once

#include <cstdint>

struct ROUND;
struct AnnouncerGame;

// The player changed the camera view: once per shot, and only when the
// shot's set-up call said nothing, "... is surveying the table" or "... is
// using the board".
void announcer_trigger_camera(const ROUND* p_round);

// Versus: the first round's opening, a later round's opening, before each
// shot, at the puck's release, when the pucks rest after a throw, once per
// round after scoring, and on the results screen (the game's totals then
// hold the final totals, the round the last round played).
void announcer_game_intro(const AnnouncerGame* p_game);
void announcer_round_intro(const AnnouncerGame* p_game);
void announcer_shot_setup(const AnnouncerGame* p_game);
void announcer_puck_launched(const AnnouncerGame* p_game);
void announcer_shot_result(const AnnouncerGame* p_game);
void announcer_round_result(const AnnouncerGame* p_game);
void announcer_match_over(const AnnouncerGame* p_game);

// Sound rows of the game's table that the crowd reacts with after a
// versus shot (played once at volume 1).
enum {
    ANNOUNCER_CROWD_SIGH = 0,        // aaah: a near miss off the far end
    ANNOUNCER_CROWD_OH = 15,
    ANNOUNCER_CROWD_OH_BIG = 16,
    ANNOUNCER_CROWD_WOW = 30,
    ANNOUNCER_CROWD_WOW_BIG = 31,
};
