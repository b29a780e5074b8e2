// Test helper: gives this test process its own updater segment keys
// (GAME_UPDATER_SHM_KEY from the process id) and removes the three segments
// on destruction; runs the fakeupdater tool as the outside updater.
#pragma once

#include <string>

class UpdaterShmScope {
public:
    UpdaterShmScope();
    ~UpdaterShmScope();
    UpdaterShmScope(const UpdaterShmScope&) = delete;
    UpdaterShmScope& operator=(const UpdaterShmScope&) = delete;

    // Runs the fakeupdater with the arguments (a separate process): its exit
    // status.
    int run_updater(const std::string& args) const;
    // Removes the three segments (also done on destruction).
    void remove() const;
};
