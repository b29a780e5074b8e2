// The cabinet serial number, read from the identity of the first disk: the
// 20-byte serial field exactly as the drive reports it (usually padded with
// blanks), terminated; empty where the machine has no such disk.
#pragma once

enum { CABINET_SERIAL_BYTES = 20, CABINET_SERIAL_TEXT_SIZE = 21 };

// Reads the serial of "/dev/hda" (through GAME_SYSROOT) into p_serial
// (`size` bytes, at most 21 used). When the disk does not open the output is
// left as it was. The serial read is also kept for cabinet_serial_get.
void cabinet_serial_read(char* p_serial, int size);
// The serial last read ("" before).
const char* cabinet_serial_get(void);
// Sets the kept serial (tests, and start-up where it comes from elsewhere).
void cabinet_serial_set(const char* p_serial);

// The name of the cabinet's folders on the online service: the serial without
// its leading and trailing blanks. False (and p_out "") when that is empty or
// holds anything but letters, digits, blanks, '-', '_' and '.', or is "." or
// "..": such a serial never names a remote folder.
bool cabinet_serial_folder_name(const char* p_serial, char* p_out, int size);
