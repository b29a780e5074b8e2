// The crowd: the spectators of a venue scene (animated game objects with the
// states "Idle", "Good" and "Bad", found by their names when the scene is
// loaded) idle at slightly different speeds, and after each shot some of
// them cheer or groan, the more of them the more the shot changed the
// round's fine score for the side that threw it. Each spectator draws its
// own chance from the game's random sequence.
#pragma once

#include <cstdint>

struct GameObject;
struct SCENE;

enum {
    CROWD_MAX_MEMBERS = 25,
    CROWD_GOOD_THRESHOLD = 500,  // a gain above this may cheer
    CROWD_BAD_THRESHOLD = 300,   // a change at or below this may groan
    CROWD_CHANCE_RANGE = 2000,
};

#define CROWD_IDLE_BLEND 0.45f   // plus math_frand
#define CROWD_REACT_BLEND 0.5f   // plus math_frand

// Collects the members of a scene (none without one) and starts them idling.
void crowd_init(SCENE* p_scene);
// Before each shot; with b_new_game the remembered fine scores go back to 0.
void crowd_reset(bool b_new_game);
// The reaction to a finished shot: the round's fine score after it and the
// team that threw (0 the left side, which scores positive). At most once
// between two resets.
void crowd_react(int32_t style_points, int32_t team);

// The collected members, in scene-list order.
int32_t crowd_get_count(void);
GameObject* crowd_get_member(int32_t index);
// Whether an object's name makes it a spectator.
bool crowd_is_member_name(const char* p_name);
