// The cabinet's screen resolution and the version text.
#include "game/app/main.h"

#include "foundation/debug.h"

#include <cstdio>
#include <cstring>

// Supplies two start-up facts from small files: a resolution code that indexes a screen size
// table, and the version text, held here as one terminated line.
char g_game_version[GAME_VERSION_SIZE];

int main_resolution_code_from_file(const char* file_name)
{
    // Only the first byte counts: '2' gives code 1, so 512x384, while a missing or empty file
    // gives 2, so 640x480.
    FILE* file = fopen(file_name, "rb");
    if (file == nullptr) return 2;
    int c = fgetc(file);
    fclose(file);
    switch (c) {
    case '2': case '3': return 1;
    case '4': case '5': return 0;
    default: return 2;
    }
}

void main_get_screen_size(int* p_width, int* p_height, int resolution_code)
{
    static const struct { int mWidth, mHeight; } sScreenSizes[] = {{576, 240}, {512, 384}, {640, 480}};
    // A bad code is reported and leaves both outputs as the caller had them.
    if (resolution_code < 0 || resolution_code > 2) {
        debug_error("main.c", __LINE__, "unknown resolution");
        return;
    }
    if (p_width) *p_width = sScreenSizes[resolution_code].mWidth;
    if (p_height) *p_height = sScreenSizes[resolution_code].mHeight;
}

void main_read_game_version(void)
{
    memset(g_game_version, 0, sizeof g_game_version);
    FILE* file = fopen("game_version", "rb");
    if (file == nullptr) {
        snprintf(g_game_version, sizeof g_game_version, "%s", "NO VERSION");
        return;
    }
    // One byte is held back so that the terminator at index count still fits when the file fills
    // the buffer.
    size_t count = fread(g_game_version, 1, GAME_VERSION_SIZE - 1, file);
    fclose(file);
    g_game_version[count] = '\0';
    g_game_version[strcspn(g_game_version, "\r\n")] = '\0';
}
