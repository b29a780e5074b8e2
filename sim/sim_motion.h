// Puck motion: one fixed step of a state (sliding with constant deceleration,
// tipping over an edge, free flight, landing in the channel with bounces, the
// channel walls, the table block and the Bumper rails), and the launch and
// hold helpers. Deterministic: single-precision floats in a fixed order of
// operations; a step allocates nothing.
#pragma once

#include <cstdint>

#include "foundation/vec4.h"
#include "sim/sim_puck.h"
#include "sim/sim_state.h"
#include "sim/sim_table.h"

struct SHOT_EVENTS;
struct SHOT_SHAPE_PARAMS;

// Collision callback: contact point and magnitude. Edge callback: kind (1 a
// landing on the channel floor, 0 a wall contact), the puck's Vpos and the
// magnitude. Either may be null.
typedef void (*SimCollisionFunc)(const Vec4* p_point, float magnitude);
typedef void (*SimEdgeFunc)(int kind, const Vec4* p_pos, float magnitude);
struct SIM_CALLBACKS {
    SimCollisionFunc mpCollision;
    SimEdgeFunc      mpEdge;
};

enum { SIM_EDGE_WALL = 0, SIM_EDGE_FLOOR = 1 };

// Physical constants of the model.
#define SIM_GRAVITY                 (10.0f)
#define SIM_RESTITUTION             (0.4f)
#define SIM_CHANNEL_FLOOR           (-0.0762f)
#define SIM_CHANNEL_FRICTION        (0.8f)
#define SIM_CHANNEL_FRICTION_UPSIDE (1.6f)
#define SIM_CHANNEL_SIDE_GAP        (0.138818f)
#define SIM_CHANNEL_BACK_GAP        (0.260475f)
#define SIM_CHANNEL_CORNER_INSET    (0.06f)
#define SIM_BUMPER_RAIL_GAP         (0.0945f)
#define SIM_BUMPER_DROP_LENGTH      (0.735f)
#define SIM_BUMPER_SLOPE_LENGTH     (0.16f)
#define SIM_BUMPER_SLOPE            (1.2851405f)
// Seconds of accumulated flight after which a bouncing puck is laid down,
// and of tipping after which a tipping puck is ended.
#define SIM_LONG_FALL_TIME          (4.0f)

// One step of dt: a private copy of the source is moved (table pass, then
// channel pass) and written to the destination, which may be the source.
// Shot-shape parameters, shot events and callbacks may each be null.
void sim_state_step(int rules, SIM_STATE* p_dst, const SIM_STATE* p_src, float dt,
                    const SHOT_SHAPE_PARAMS* p_shape, SHOT_EVENTS* p_events,
                    const SIM_CALLBACKS* p_callbacks);

// The event loops over the pucks on the table and over those in the channel.
void sim_puck_move_all_table(int rules, SIM_PUCK* p_pucks, int count, float dt,
                             const SHOT_SHAPE_PARAMS* p_shape, const SIM_TABLE* p_table,
                             SHOT_EVENTS* p_events, const SIM_CALLBACKS* p_callbacks);
void sim_puck_move_all_channel(int rules, SIM_PUCK* p_pucks, int count, float dt,
                               const SIM_TABLE* p_table, const SIM_CALLBACKS* p_callbacks);

// Copies the committed half into the next half and advances the next half by
// dt according to the committed state.
void sim_puck_begin_move(SIM_PUCK* p_puck, float dt, const SIM_TABLE* p_table);
// For every puck not in the channel / in the channel. With the gravity flag
// each FREE_FALL channel puck then falls for dt.
void sim_puck_begin_move_all(SIM_PUCK* p_pucks, int count, float dt, const SIM_TABLE* p_table);
void sim_puck_begin_move_all_channel(SIM_PUCK* p_pucks, int count, float dt,
                                     const SIM_TABLE* p_table, bool b_gravity);

// Commits the next half (after shot shaping) and handles the edges.
void sim_puck_end_move(int rules, SIM_PUCK* p_puck, const SIM_TABLE* p_table,
                       const SHOT_SHAPE_PARAMS* p_shape, const SIM_CALLBACKS* p_callbacks);
void sim_puck_end_move_all(int rules, SIM_PUCK* p_pucks, int count, const SIM_TABLE* p_table,
                           const SHOT_SHAPE_PARAMS* p_shape, const SIM_CALLBACKS* p_callbacks);
void sim_puck_end_move_all_channel(int rules, SIM_PUCK* p_pucks, int count,
                                   const SIM_TABLE* p_table, const SIM_CALLBACKS* p_callbacks);

// Landing, walls, table block, rails, and the change to tipping or flight.
void sim_puck_handle_table_edges(int rules, SIM_PUCK* p_puck, const SIM_TABLE* p_table,
                                 const SIM_CALLBACKS* p_callbacks);

// True when the position is on the table; otherwise false with the offset
// from the position to the table. The drop form is the Bumper table, whose
// side edges count only at the far-end drop zone.
bool sim_table_get_offset(Vec4* p_offset, const SIM_TABLE* p_table, const Vec4* p_pos);
bool sim_table_get_offset_with_drop(Vec4* p_offset, const SIM_TABLE* p_table, const Vec4* p_pos);

// Floor contact of a free-falling puck; returns the normal impulse.
float sim_puck_land(SIM_PUCK* p_puck, float floor);
// Impulse of a contact with normal n at k (from the centre of mass), inertia
// about norm(k x n), restitution e.
float sim_puck_contact_impulse(const SIM_PUCK* p_puck, const Vec4* p_normal, const Vec4* p_k,
                               float moment, float restitution);
// Moment of inertia about a unit axis (mass 1, solid cylinder).
float sim_puck_inertia(const SIM_PUCK* p_puck, const Vec4* p_axis);
// Contact with the plane through o with unit normal n towards the puck.
float sim_puck_hit_plane(SIM_PUCK* p_puck, const Vec4* p_origin, const Vec4* p_normal);
float sim_puck_hit_table_block(SIM_PUCK* p_puck, const SIM_TABLE* p_table);
float sim_puck_hit_channel_walls(SIM_PUCK* p_puck, const SIM_TABLE* p_table);

// Sliding deceleration on the table (Friction x FrictionFract) or in the
// channel; a product that is not above zero takes the default friction.
float sim_puck_get_deceleration(const SIM_PUCK* p_puck, const SIM_TABLE* p_table);

// The velocity that stops a puck at the target (Bumper: by way of a rail);
// the table may be null.
void sim_puck_compute_launch_velocity(int rules, Vec4* p_out, const Vec4* p_start,
                                      const Vec4* p_target, const SIM_TABLE* p_table);
// Where a sliding puck stops on the table.
void sim_puck_predict_rest_position(Vec4* p_out, const SIM_PUCK* p_puck, const SIM_TABLE* p_table);

// In the hand at the position / thrown from it with the velocity.
void sim_puck_hold(SIM_PUCK* p_puck, const Vec4* p_pos);
void sim_puck_launch(SIM_PUCK* p_puck, const Vec4* p_pos, const Vec4* p_vel);
