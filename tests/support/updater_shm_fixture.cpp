/*
 * Gives each test process its own shared memory keys and clears the segments behind them before
 * and after use. The first key travels in an environment variable, which the tool started by
 * run_updater inherits.
 */
#include "tests/support/updater_shm_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

// The keys: 0x5D000000 plus the process id, four apart, below the cabinet's.
static unsigned updater_shm_fixture_first_key(void) { return 0x5D000000u + (((unsigned)getpid() & 0x3FFFFFu) << 2); }

UpdaterShmScope::UpdaterShmScope()
{
    char key[32];
    snprintf(key, sizeof key, "0x%08x", updater_shm_fixture_first_key());
    setenv("GAME_UPDATER_SHM_KEY", key, 1);
    // Segments outlive their process, so one left under a reused process id must go first.
    remove();
}

UpdaterShmScope::~UpdaterShmScope()
{
    remove();
    unsetenv("GAME_UPDATER_SHM_KEY");
}

void UpdaterShmScope::remove() const
{
    for (unsigned ii = 0; ii < 3; ii++) {
        // Without IPC_CREAT this only looks up a segment; a missing one gives -1 and is skipped.
        const int id = shmget((key_t)(updater_shm_fixture_first_key() + ii), 0, 0);
        if (id >= 0) shmctl(id, IPC_RMID, nullptr);
    }
}

int UpdaterShmScope::run_updater(const std::string& args) const
{
    const std::string command = std::string(GAME_TOOLS_DIR) + "/fakeupdater " + args;
    const int status = system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
