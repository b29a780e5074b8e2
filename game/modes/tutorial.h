// Tutorial files: a file of the data language holds TUTORIAL records (a
// saved shot to replay, a title and an explanation, the cameras for aiming,
// the throw and after the shot, the timing of the replay and screen texts)
// and top-level TEXT_ELEMENTs drawn for the whole file. The attract loop's
// tutorial screen reads one file into a list and replays its shots.
#pragma once

#include <cstdint>

#include "game/pucks/puck_camera.h"
#include "game/play/game_timing.h"

struct ParserVar;
struct TextElement;

enum { TUTORIAL_TEXT_SIZE = 256 };

struct TUTORIAL {
    char ShotFilename[TUTORIAL_TEXT_SIZE];  // the SHOT file replayed; empty for none
    char Text[TUTORIAL_TEXT_SIZE];          // the explanation (longer texts are cut)
    char Title[TUTORIAL_TEXT_SIZE];
    PUCK_CAMERA SetupCamera;                // default: the NORMAL aiming camera
    PUCK_CAMERA ShotCamera;                 // default: the NORMAL aiming camera
    PUCK_CAMERA PostShotCamera;             // default: the after-shot camera
    GAME_TIMING mTiming;                    // g_game_timing when read, keys of the file over it
    TextElement* mpTextElements;            // the tutorial's own texts
    TUTORIAL* mpNext;
};

// Reads the file's TUTORIAL records onto the tutorial list and its top-level
// TEXT_ELEMENTs onto the text list, both in file order; returns the number
// of tutorials read (0 for a file that does not open). The lists own what
// was read: free them with tutorial_list_free and text_element_list_free.
int32_t tutorial_list_load(TUTORIAL** p_tutorial_list, TextElement** p_text_list, const char* p_filename);
// Fills a record from a TUTORIAL variable (missing members take the defaults).
void tutorial_init(TUTORIAL* p_tut, ParserVar* p_init_var);
void tutorial_list_push(TUTORIAL** p_head, TUTORIAL* p_tutorial);
// The first tutorial, unlinked; null when the list is empty.
TUTORIAL* tutorial_list_pop(TUTORIAL** p_head);
// Frees every tutorial and its text elements; the head ends empty.
void tutorial_list_free(TUTORIAL** p_head);
// The tutorial's text elements, then its title (font 8, centred at
// (320, 448)) and text (font 7, centred at (320, 417)), printed as text.
void tutorial_draw(TUTORIAL* p_tutorial);
