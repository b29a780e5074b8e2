// The game's sound table: the 47 effect files, in the order that gives every
// effect its number. The numbers are used throughout the game and in the
// screen-element scripts, so the order is part of the data format.
#pragma once

#include "devices/sound.h"

enum GameSound {
    GAME_SOUND_AAAH1 = 0,
    GAME_SOUND_AAAH2,
    GAME_SOUND_BIGBELL,
    GAME_SOUND_BONUS,
    GAME_SOUND_BUZZER4,
    GAME_SOUND_CARPET_HIT_1,       // a puck landing on the channel floor or touching a wall
    GAME_SOUND_CHING,              // a coin
    GAME_SOUND_CLICK1,
    GAME_SOUND_CROWDLOOP,
    GAME_SOUND_DESKBELL,
    GAME_SOUND_FIGHTBELL,          // the start-up bell
    GAME_SOUND_GONG,
    GAME_SOUND_GUNSHOT,
    GAME_SOUND_HARP,
    GAME_SOUND_MISTAKE,
    GAME_SOUND_OH1,
    GAME_SOUND_OH2,
    GAME_SOUND_OOOH1,
    GAME_SOUND_PLUCK,
    GAME_SOUND_POP1,
    GAME_SOUND_POP2,
    GAME_SOUND_POP3,
    GAME_SOUND_PUCK_HIT_1,         // puck against puck
    GAME_SOUND_PUCK_HIT_2,
    GAME_SOUND_REJECT,
    GAME_SOUND_STOPWATCH,
    GAME_SOUND_TING,
    GAME_SOUND_TRUCK_HORN,
    GAME_SOUND_WHAWHAWHA,
    GAME_SOUND_WOOD_HIT_1,
    GAME_SOUND_WOW1,
    GAME_SOUND_WOW2,
    GAME_SOUND_YELL,
    GAME_SOUND_TABLE_BEGINNER,
    GAME_SOUND_TABLE_PRO,
    GAME_SOUND_TABLE_PYRAMID,
    GAME_SOUND_TABLE_BUMPER,
    GAME_SOUND_TABLE_LUCKYTHIRTEEN,
    GAME_SOUND_OPPONENT_0,         // the eight computer opponents in table order
    GAME_SOUND_HANGER = GAME_SOUND_OPPONENT_0 + 8,
    GAME_SOUND_COUNT
};

extern const SoundDef game_sound_defs[GAME_SOUND_COUNT];
