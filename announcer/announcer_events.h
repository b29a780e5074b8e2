// The announcer's event calls that the play modes make as a game goes on.
#pragma once

struct ROUND;

// The player changed the camera view: once per shot, "... is surveying the
// table" or "... is using the board".
void announcer_trigger_camera(const ROUND* p_round);
