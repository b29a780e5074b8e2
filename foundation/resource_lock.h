// The global resource mutexes shared by the threaded parts of the game.
// Index 0 guards the sound mixer's voice queues, index 1 the LAN link's free
// and filled buffer queues.
#pragma once

enum {
    RESOURCE_SOUND = 0,
    RESOURCE_LAN   = 1,
    NUM_RESOURCES  = 2
};

// Initialises both mutexes with default attributes (once, at start-up).
void init_resource(void);
// An index outside 0 .. NUM_RESOURCES - 1 reports the failed assertion and
// locks or unlocks nothing.
void resource_lock(int resource_idx);
void resource_unlock(int resource_idx);
