// Puck-puck collisions within one step: the earliest contact of a pair over
// the step's interval (straight motion from the committed to the next
// centres), and the impulse that resolves it. Pucks on the table meet only
// pucks on the table, pucks in the channel only pucks in the channel.
#pragma once

#include "sim/sim_puck.h"

struct SHOT_EVENTS;
struct SIM_CALLBACKS;

// Impulse factor (restitution 0.9 between two pucks of mass 1) and the push
// given to a touching pair that is already separating.
#define SIM_PUCK_IMPULSE_FACTOR (0.95f)
#define SIM_PUCK_MIN_PUSH       (0.001f)

// True with the fraction t when the pair touches within the interval.
bool sim_pucks_collide(float* p_t, const SIM_PUCK* p_der, const SIM_PUCK* p_dee, bool b_verbose);
// The same in three dimensions, for a tipping or flying puck.
bool sim_pucks_collide_free_fall(float* p_t, const SIM_PUCK* p_der, const SIM_PUCK* p_dee,
                                 bool b_verbose);

// The earliest contact among the pucks not in the channel / in the channel;
// ties keep the pair found first (lower first slot).
bool sim_pucks_find_first_collision(SIM_PUCK** pp_der, SIM_PUCK** pp_dee, float* p_t,
                                    SIM_PUCK* p_pucks, int count, bool b_verbose);
bool sim_pucks_find_first_collision_channel(SIM_PUCK** pp_der, SIM_PUCK** pp_dee, float* p_t,
                                            SIM_PUCK* p_pucks, int count, bool b_verbose);

// Resolves the contact on the next velocities; records table collisions in
// the shot events (may be null) and calls the collision callback (may be
// null). Returns the magnitude.
float delta_mag(SIM_PUCK* p_der, SIM_PUCK* p_dee, SHOT_EVENTS* p_events,
                const SIM_CALLBACKS* p_callbacks);
