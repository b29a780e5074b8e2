// The cabinet serial number from the first IDE disk's identity.
#include "devices/cabinet_serial.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/ioctl.h>
#include <unistd.h>

#include "foundation/debug.h"
#include "foundation/game_path.h"

// Fetches the serial field from a disk's identify data, hands it to the caller and keeps a second
// copy in a static text guarded by a mutex. Another function turns a serial into a folder name by
// trimming it and refusing what does not fit the rules. It works only on its arguments, so it
// needs no earlier read.
enum {
    CABINET_IDENTITY_SIZE = 512,
    CABINET_SERIAL_OFFSET = 20,  // bytes 20..39 of the identify data
};
static const unsigned long HDIO_GET_IDENTITY_REQUEST = 0x030d;

static std::mutex sSerialMutex;
static char sSerial[CABINET_SERIAL_TEXT_SIZE] = "";

void cabinet_serial_set(const char* p_serial)
{
    std::lock_guard<std::mutex> lock(sSerialMutex);
    snprintf(sSerial, sizeof sSerial, "%s", p_serial != NULL ? p_serial : "");
}

const char* cabinet_serial_get(void)
{
    std::lock_guard<std::mutex> lock(sSerialMutex);
    return sSerial;
}

void cabinet_serial_read(char* p_serial, int size)
{
    ASSERT_OR_RETURN(p_serial != NULL && size > 0);
    GameSysrootPath disk("/dev/hda");
    const int fd = open(disk.mPath, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return;
    // A failed request leaves the buffer as it was: zeros.
    static unsigned char sIdentity[CABINET_IDENTITY_SIZE];
    (void)ioctl(fd, HDIO_GET_IDENTITY_REQUEST, sIdentity);
    close(fd);
    // One byte longer than the field and zeroed, so the text stays terminated even when all 20
    // bytes are used.
    char serial[CABINET_SERIAL_TEXT_SIZE] = {};
    memcpy(serial, sIdentity + CABINET_SERIAL_OFFSET, CABINET_SERIAL_BYTES);
    // With a size of 8, eight bytes are cleared and seven copied, leaving a terminator; the kept
    // copy still gets the full serial.
    const int used = size < CABINET_SERIAL_TEXT_SIZE ? size : CABINET_SERIAL_TEXT_SIZE;
    memset(p_serial, 0, (size_t)used);
    memcpy(p_serial, serial, (size_t)used - 1);
    cabinet_serial_set(serial);
}

bool cabinet_serial_folder_name(const char* p_serial, char* p_out, int size)
{
    ASSERT_OR_RETURN(p_out != NULL && size > 0, false);
    p_out[0] = '\0';
    if (p_serial == NULL) return false;
    const char* p_start = p_serial;
    while (*p_start == ' ') p_start++;
    size_t len = strlen(p_start);
    while (len > 0 && p_start[len - 1] == ' ') len--;
    // A name that does not fit is refused rather than cut, as two serials could otherwise share a
    // folder. "  AB 12 " trims to 5 characters and needs a size of at least 6.
    if (len == 0 || len >= (size_t)size) return false;
    for (size_t ii = 0; ii < len; ii++) {
        const unsigned char c = (unsigned char)p_start[ii];
        if (!(isalnum(c) || c == ' ' || c == '-' || c == '_' || c == '.')) return false;
    }
    // Dots pass the character check, so the names for the current and the parent folder are caught
    // here.
    if ((len == 1 && p_start[0] == '.') || (len == 2 && p_start[0] == '.' && p_start[1] == '.')) return false;
    memcpy(p_out, p_start, len);
    p_out[len] = '\0';
    return true;
}
