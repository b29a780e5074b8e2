// The six venues and the choice of the next one. Every venue has a scene per
// rule set, the shared low-resolution twins, its own track list, the same
// camera pose and one light.
#include <cstring>

#include "foundation/debug.h"
#include "game/app/main.h"
#include "game/scene/scene_manager.h"
#include "game/scene/scene_manager_internal.h"

// The venue name must be a string literal, because neighbouring literals are joined at compile
// time: "bigtex" in row 3 becomes "data/scenes/bigtex_pro.og". Rows follow the rule set numbers,
// and the second column does not use the name, so all venues share the same five low-resolution
// files.
#define VENUE_SCENES(venue)                                                                   \
    {                                                                                         \
        {"data/scenes/" venue "_lucky.og", "data/scenes/lowres_lucky.og"},                    \
        {"data/scenes/" venue "_bumper.og", "data/scenes/lowres_bumper.og"},                  \
        {"data/scenes/" venue "_pyramid.og", "data/scenes/lowres_pyramid.og"},                \
        {"data/scenes/" venue "_pro.og", "data/scenes/lowres_pro.og"},                        \
        {"data/scenes/" venue "_beginner.og", "data/scenes/lowres_beginner.og"},              \
    }

// Works by the same joining of literals. The result fills a fixed array of SCENEMGR_NAME_SIZE
// characters, so a path too long for it does not compile.
#define MUSIC(file) "data/music/" file

// Supplies the last four members of VenueDef in their declared order: camera position, camera
// rotation, light count and the light array. It has no braces of its own, so it can stand only at
// the end of a venue's initialiser. The rotation of 0.4 radians about x is roughly 23 degrees. The
// light's values are ambient, diffuse, specular and direction, then a null pointer that is filled
// at load.
#define VENUE_CAMERA_AND_LIGHT                                                                \
    {0.0f, 1.3f, -4.5f, 0.0f}, {0.4f, 0.0f, 0.0f, 0.0f}, 1,                                   \
    {                                                                                         \
        {{0.7f, 0.7f, 0.7f, 1.0f}, {0.8f, 0.8f, 0.8f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f},        \
         {1.0f, -1.0f, 1.0f, 1.0f}, nullptr},                                                 \
    }

// The position of a row is its venue index, so moving a row changes both the rotation order and
// which venue comes first. The initialisers are positional and have to follow the order of
// VenueDef. Each venue lists exactly 12 tracks; a shorter list would compile but leave empty names
// at its end. The table is not const because loading a scene stores light pointers in it.
static VenueDef sVenues[SCENEMGR_NUM_VENUES] = {
    {"redlounge", VENUE_SCENES("redlounge"),
     {MUSIC("Working_The_Beat_full.wav"), MUSIC("Still_Sublime_full.wav"), MUSIC("Determined_Spot.wav"),
      MUSIC("Boquerone.wav"), MUSIC("Disco_Pieces.wav"), MUSIC("Omega_Max_full.wav"),
      MUSIC("Groovy_Guru_full.wav"), MUSIC("Ultra_Violet_Day_full.wav"), MUSIC("Pop_My_Bubble.wav"),
      MUSIC("Furilla_full.wav"), MUSIC("Element_Of_Surprise_2.wav"), MUSIC("Your_Momma_full.wav")},
     VENUE_CAMERA_AND_LIGHT},
    {"bigtex", VENUE_SCENES("bigtex"),
     {MUSIC("Eda.wav"), MUSIC("School_Girl.wav"), MUSIC("Rockabilly_60.wav"), MUSIC("Bad_Haircut_full.wav"),
      MUSIC("Buzz_Saw_full.wav"), MUSIC("Good_Time_Rock.wav"), MUSIC("Pipe_Dream_full.wav"),
      MUSIC("Progressive_Rock.wav"), MUSIC("Slide_On_Over_full.wav"), MUSIC("Working_The_Beat_full.wav"),
      MUSIC("Six_String_Pawn_full.wav"), MUSIC("Still_Sublime_full.wav")},
     VENUE_CAMERA_AND_LIGHT},
    {"omalleys", VENUE_SCENES("omalleys"),
     {MUSIC("Urban_Sprawl.wav"), MUSIC("Disco_Disco.wav"), MUSIC("Pop_My_Bubble.wav"),
      MUSIC("Bad_Haircut_full.wav"), MUSIC("Six_String_Pawn_full.wav"), MUSIC("Maduro_alt.wav"),
      MUSIC("Your_Momma_full.wav"), MUSIC("Progressive_Rock.wav"), MUSIC("School_Girl.wav"),
      MUSIC("Working_The_Beat_full.wav"), MUSIC("Furilla_full.wav"), MUSIC("Omega_Max_full.wav")},
     VENUE_CAMERA_AND_LIGHT},
    {"thedugout", VENUE_SCENES("thedugout"),
     {MUSIC("Six_String_Pawn_full.wav"), MUSIC("Omega_Max_full.wav"), MUSIC("Your_Momma_full.wav"),
      MUSIC("Element_Of_Surprise_2.wav"), MUSIC("Buzz_Saw_full.wav"), MUSIC("Urban_Sprawl.wav"),
      MUSIC("Groovy_Guru_full.wav"), MUSIC("Disco_Pieces.wav"), MUSIC("Determined_Spot.wav"),
      MUSIC("Furilla_full.wav"), MUSIC("Still_Sublime_full.wav"), MUSIC("Good_Time_Rock.wav")},
     VENUE_CAMERA_AND_LIGHT},
    {"theloft", VENUE_SCENES("theloft"),
     {MUSIC("Maduro_alt.wav"), MUSIC("Groovy_Guru_full.wav"), MUSIC("Furilla_full.wav"),
      MUSIC("Urban_Sprawl.wav"), MUSIC("Disco_Disco.wav"), MUSIC("Pop_My_Bubble.wav"), MUSIC("Boquerone.wav"),
      MUSIC("Six_String_Pawn_full.wav"), MUSIC("Still_Sublime_full.wav"), MUSIC("Your_Momma_full.wav"),
      MUSIC("Progressive_Rock.wav"), MUSIC("School_Girl.wav")},
     VENUE_CAMERA_AND_LIGHT},
    {"whiskeythieves", VENUE_SCENES("whiskeythieves"),
     {MUSIC("Slide_On_Over_full.wav"), MUSIC("Six_String_Pawn_full.wav"), MUSIC("Progressive_Rock.wav"),
      MUSIC("Eda.wav"), MUSIC("School_Girl.wav"), MUSIC("Rockabilly_60.wav"), MUSIC("Bad_Haircut_full.wav"),
      MUSIC("Buzz_Saw_full.wav"), MUSIC("Good_Time_Rock.wav"), MUSIC("Pipe_Dream_full.wav"),
      MUSIC("Working_The_Beat_full.wav"), MUSIC("Maduro_alt.wav")},
     VENUE_CAMERA_AND_LIGHT},
};

// Holds the venue used last, not the next one. Asking for the venue before the first choice
// therefore gives index 2, while the first choice moves on to 3.
static int32_t sVenueIndex = SCENEMGR_FIRST_VENUE_INDEX;

void scenemgr_choose_venue(void)
{
    // The rotation step is taken first and stands unless a name matches below. From index 5 it
    // wraps to 0.
    sVenueIndex = (sVenueIndex + 1) % SCENEMGR_NUM_VENUES;
    if (g_program_name[0] == '\0') return;
    for (int32_t i = 0; i < SCENEMGR_NUM_VENUES; i++) {
        // The comparison is exact and case-sensitive: "bigtex" fixes index 1 at every call, while
        // "BigTex" matches nothing and the venues keep rotating.
        if (strcmp(g_program_name, sVenues[i].mName) == 0) {
            sVenueIndex = i;
            return;
        }
    }
}

// Returns a pointer into the static table, so it stays valid for the whole run and must not be
// freed. No range check is needed, since the index is written only by the modulo step, the name
// search and the reset, which all keep it from 0 to 5.
VenueDef* scenemgr_get_venue(void)
{
    return &sVenues[sVenueIndex];
}

VenueDef* scenemgr_get_venue_by_index(int32_t index)
{
    ASSERT(index >= 0 && index < SCENEMGR_NUM_VENUES);
    // If execution continues past the ASSERT, a bad index gives null instead of reading outside
    // the table. scenemgr_load_scene refuses a null venue.
    if (index < 0 || index >= SCENEMGR_NUM_VENUES) return nullptr;
    return &sVenues[index];
}

int32_t scenemgr_get_venue_index(void)
{
    return sVenueIndex;
}

// Restores the same value the index has at program start, so the next rotation step leads to index
// 3 again.
void scenemgr_venue_reset(void)
{
    sVenueIndex = SCENEMGR_FIRST_VENUE_INDEX;
}
