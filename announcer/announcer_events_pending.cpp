// Placeholder until the announcer's event calls land and replace this file:
// the announcer says nothing about camera changes.
#include "announcer/announcer_events.h"

void announcer_trigger_camera(const ROUND* p_round)
{
    (void)p_round;
}
