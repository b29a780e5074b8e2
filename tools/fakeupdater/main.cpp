// fakeupdater: stands in for the cabinet's outside updater in tests and on a
// desk: writes the updater's two shared-memory segments (progress and
// status) with the given state and exits, leaving them in the system; or
// removes all three segments. The keys are those the game uses under the
// same GAME_SYSROOT / GAME_UPDATER_SHM_KEY.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include "net/updater_shm.h"

// Parses the command line, then either removes the segments, prints their keys, or fills the
// progress and status segments and exits. Keys, sizes and field offsets come from the shared
// updater header, so what is written here has the layout that header describes. Both segments are
// attached before a byte of either is written, and both carry the same version word and their own
// size. The third segment is touched by removal and key printing only.
static void fakeupdater_usage(FILE* p_out)
{
    fprintf(p_out,
            "usage: fakeupdater [--version N] [--connected] [--ago SECONDS] [--download|--upload]\n"
            "                   [--file NAME] [--total BYTES] [--done BYTES] | --remove | --keys\n"
            "Writes the outside updater's segments UPDATE_PROGRESS_SHM (%d bytes) and\n"
            "UPDATE_STATUS_SHM (%d bytes) and exits; the segments stay.\n"
            "  --version N     the version word of both (default 3; anything else makes them invalid)\n"
            "  --connected     the last attempt reached the update server\n"
            "  --ago SECONDS   the last contact and attempt were this long ago (default 0)\n"
            "  --download      a download runs (--upload: an upload)\n"
            "  --file NAME     the file being transferred\n"
            "  --total BYTES   its size; --done BYTES: bytes so far\n"
            "  --remove        removes the three segments instead\n"
            "  --keys          prints the three keys\n"
            "  --help          this text\n",
            (int)UPDATE_PROGRESS_SHM_SIZE, (int)UPDATE_STATUS_SHM_SIZE);
}

// Returns the mapped segment, or null after reporting the error. The caller detaches it; the
// segment itself outlives the process.
static uint8_t* fakeupdater_attach(int segment)
{
    // Without IPC_EXCL an existing segment is reused, so repeated runs update the same memory. The
    // call fails when the existing segment is smaller than the size asked for.
    const int id =
        shmget((key_t)updater_shm_key(segment), updater_shm_request_size(segment), IPC_CREAT | UPDATER_SHM_MODE);
    if (id < 0) {
        fprintf(stderr, "fakeupdater: segment %d cannot be got: %s\n", segment, strerror(errno));
        return nullptr;
    }
    // shmat reports failure as -1 cast to a pointer, so a null test would miss it.
    void* p_addr = shmat(id, nullptr, 0);
    if (p_addr == (void*)-1) {
        fprintf(stderr, "fakeupdater: segment %d cannot be attached: %s\n", segment, strerror(errno));
        return nullptr;
    }
    return (uint8_t*)p_addr;
}

static int fakeupdater_remove(void)
{
    int failures = 0;
    for (int segment = 0; segment < UPDATER_SHM_COUNT; segment++) {
        // Size 0 without IPC_CREAT only looks a segment up. One that is not found counts as
        // already removed, so a second removal still exits with 0.
        const int id = shmget((key_t)updater_shm_key(segment), 0, 0);
        if (id < 0) continue;
        // The system destroys the segment once the last process has detached, so a process still
        // attached keeps its mapping.
        if (shmctl(id, IPC_RMID, nullptr) != 0) {
            fprintf(stderr, "fakeupdater: segment %d cannot be removed: %s\n", segment, strerror(errno));
            failures++;
        }
    }
    return failures == 0 ? 0 : 1;
}

int main(int argc, char** argv)
{
    int version = UPDATER_SHM_VERSION;
    bool b_connected = false, b_download = false, b_upload = false;
    long ago = 0, total = 0, done = 0;
    const char* p_file = "";
    for (int ii = 1; ii < argc; ii++) {
        const char* p_arg = argv[ii];
        // Guards each argv[++ii]: an option that needs a value but comes last falls through to the
        // unknown-argument branch.
        const bool b_value = ii + 1 < argc;
        if (strcmp(p_arg, "--help") == 0) {
            fakeupdater_usage(stdout);
            return 0;
        } else if (strcmp(p_arg, "--remove") == 0) {
            // Acts as soon as it is met: options before it have no effect and those after it are
            // not looked at.
            return fakeupdater_remove();
        } else if (strcmp(p_arg, "--keys") == 0) {
            for (int segment = 0; segment < UPDATER_SHM_COUNT; segment++) printf("0x%08x\n", updater_shm_key(segment));
            return 0;
        } else if (strcmp(p_arg, "--connected") == 0) {
            b_connected = true;
        } else if (strcmp(p_arg, "--download") == 0) {
            b_download = true;
        } else if (strcmp(p_arg, "--upload") == 0) {
            b_upload = true;
        } else if (strcmp(p_arg, "--version") == 0 && b_value) {
            version = atoi(argv[++ii]);
        } else if (strcmp(p_arg, "--ago") == 0 && b_value) {
            ago = atol(argv[++ii]);
        } else if (strcmp(p_arg, "--file") == 0 && b_value) {
            p_file = argv[++ii];
        } else if (strcmp(p_arg, "--total") == 0 && b_value) {
            total = atol(argv[++ii]);
        } else if (strcmp(p_arg, "--done") == 0 && b_value) {
            done = atol(argv[++ii]);
        } else {
            fprintf(stderr, "fakeupdater: unknown argument '%s'\n", p_arg);
            fakeupdater_usage(stderr);
            return 2;
        }
    }
    uint8_t* p_progress = fakeupdater_attach(UPDATE_PROGRESS_SHM);
    uint8_t* p_status = fakeupdater_attach(UPDATE_STATUS_SHM);
    if (p_progress == nullptr || p_status == nullptr) return 1;
    // With the clock at 1000 and --ago 60 this is 940.
    const int32_t when = (int32_t)(time(nullptr) - ago);
    // Clears what an earlier run left, including any bytes that no line below sets.
    memset(p_progress, 0, UPDATE_PROGRESS_SHM_SIZE);
    updater_shm_put_i32(p_progress, UPDATER_SHM_VERSION_OFFSET, version);
    updater_shm_put_i32(p_progress, UPDATER_SHM_SIZE_OFFSET, UPDATE_PROGRESS_SHM_SIZE);
    p_progress[UPDATE_PROGRESS_UPLOAD_OFFSET] = b_upload ? 1 : 0;
    p_progress[UPDATE_PROGRESS_DOWNLOAD_OFFSET] = b_download ? 1 : 0;
    // A name that is too long is cut to fit, and the field stays null-terminated.
    snprintf((char*)p_progress + UPDATE_PROGRESS_FILE_OFFSET, UPDATE_PROGRESS_FILE_SIZE, "%s", p_file);
    updater_shm_put_i32(p_progress, UPDATE_PROGRESS_TOTAL_OFFSET, (int32_t)total);
    updater_shm_put_i32(p_progress, UPDATE_PROGRESS_DONE_OFFSET, (int32_t)done);
    // The contact time is 0 without --connected, while the attempt time is set either way: --ago
    // 60 alone tells of an attempt a minute ago that reached nobody.
    updater_shm_put_i32(p_progress, UPDATE_PROGRESS_CONTACT_OFFSET, b_connected ? when : 0);
    updater_shm_put_i32(p_progress, UPDATE_PROGRESS_ATTEMPT_OFFSET, when);
    memset(p_status, 0, UPDATE_STATUS_SHM_SIZE);
    updater_shm_put_i32(p_status, UPDATER_SHM_VERSION_OFFSET, version);
    updater_shm_put_i32(p_status, UPDATER_SHM_SIZE_OFFSET, UPDATE_STATUS_SHM_SIZE);
    p_status[UPDATE_STATUS_CONNECTED_OFFSET] = b_connected ? 1 : 0;
    // Detaching only unmaps the memory; the contents stay for other processes until the segment is
    // removed.
    shmdt(p_progress);
    shmdt(p_status);
    return 0;
}
