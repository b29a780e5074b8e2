// The operator settings record. The program holds exactly one instance,
// g_nonvol, for its whole run; its bytes are also the whole content of the
// settings file "var/nonvol.bin" (716 bytes, little-endian, the magic word and
// the version first). The service menu edits the record in place; everyone
// else reads its fields in place. Every default, minimum and maximum comes
// from the value descriptors of the settings menus (operator/nonvol_menus.h).
//
// The texts `pw` and `tpw` are exchanged with the online service and are
// secrets: they are never logged, and the files that hold them are created
// readable by the owner only.
#pragma once

#include <cstddef>
#include <cstdint>

#define NONVOL_MAGIC 0xaa55aa55u
#define NONVOL_VERSION 3u
#define NONVOL_FILE "var/nonvol.bin"
#define NONVOL_TEXT_FILE "var/toserver/nonvol.txt"

enum {
    NONVOL_SIZE = 716,          // the record and the file
    MAX_NONVOL_SIZE = 4096,     // at most this much of a file is read
    NONVOL_TXT_BUF_SIZE = 32768,
    NONVOL_TEXT_WIDTH = 64,     // arc, str, cty, em, pw, tpw
    NONVOL_ZIP_WIDTH = 11,
    NONVOL_PHONE_WIDTH = 16,    // fon, fax
    NONVOL_COMP_TEXT_WIDTH = 32,  // compdesc, compname
    NONVOL_NUM_RULE_SETS = 5,   // ptspergame, in the order of the rule sets
    NONVOL_NUM_PAYOUTS = 5,
};

// The default values that several modules name.
enum {
    NONVOL_DEFAULT_COUNTRY = 212,     // UNITED STATES
    NONVOL_DEFAULT_US_STATE = 4,      // California
    NONVOL_DEFAULT_TIME_ZONE = 3,     // "US/Pacific"
    NONVOL_DEFAULT_VOLUME = 85,       // vol 1 and 2
    NONVOL_DEFAULT_ANNOUNCER = 100,   // anno 2
    NONVOL_DEFAULT_MUSIC = 30,
};

// The `comp` words 1..5 stand before `compout`, words 6..8 after it.
enum {
    NONVOL_COMP_PRIZE_TYPE = 1,   // 0 fixed, 1 incremental, 2 item
    NONVOL_COMP_TABLE = 2,        // rule set of the local tournament
    NONVOL_COMP_PRIZE_START = 3,  // cents
    NONVOL_COMP_INCREMENT = 4,    // percent of each entry price
    NONVOL_COMP_PAYOUTS = 5,      // number of payouts 1..5
    NONVOL_COMP_START = 6,        // seconds since 1970
    NONVOL_COMP_STOP = 7,
    NONVOL_COMP_PRICE = 8,        // price to enter, cents
    NONVOL_NUM_COMP_WORDS = 8,
};

struct NonvolStruct {
    uint32_t vers[2];            // NONVOL_MAGIC, NONVOL_VERSION
    uint32_t free;               // free play: games start without credit
    uint32_t chute[2];           // money of one COIN1 / COIN2 pulse, cents
    uint32_t centscredit;        // price to start a game, cents
    uint32_t centscontinue;      // price to continue, cents
    uint32_t reserved;           // carried in the file, never used
    uint32_t maxroundscredit2p;  // rounds one credit buys in two-player play, minus 1
    uint32_t centstourn;         // tournament entry price, cents
    uint32_t creditaward;        // a credit for beating the last computer opponent
    uint32_t vol[2];             // game volume, attract volume (0..100)
    uint32_t ust;                // state, province or region in the country's list
    uint32_t ctry;               // country index (0..228)
    char arc[NONVOL_TEXT_WIDTH];         // arcade name
    char str[NONVOL_TEXT_WIDTH];         // street line
    char cty[NONVOL_TEXT_WIDTH];         // city
    char zip[NONVOL_ZIP_WIDTH];          // postal code
    char fon[NONVOL_PHONE_WIDTH];        // telephone
    char fax[NONVOL_PHONE_WIDTH];        // fax
    char em[NONVOL_TEXT_WIDTH];          // e-mail of the location
    char pw[NONVOL_TEXT_WIDTH];          // secret exchanged with the online service
    char tpw[NONVOL_TEXT_WIDTH];         // secret exchanged with the online service
    uint8_t padding;                     // zero
    uint32_t tz;                 // operator's time zone (0..396)
    uint32_t ds;                 // location word, carried only
    uint32_t dhcp;               // the Ethernet address comes from DHCP
    uint32_t ip;                 // static IPv4, first octet in the top byte
    uint32_t nmsk;               // static net mask, same layout
    uint32_t gwy;                // default gateway, same layout
    uint32_t ltyp;               // remote play against other cabinets is offered
    uint32_t modes;              // carried only
    uint32_t igm;                // carried only
    uint32_t anno[2];            // word 1 carried only; word 2 announcer volume, % of game volume
    uint32_t music;              // music volume, % of game volume
    uint32_t astart;             // carried only
    uint32_t tball[4];           // X scale %, Y scale %, X invert, Y invert
    char compdesc[NONVOL_COMP_TEXT_WIDTH];  // description of an item prize
    uint32_t comp[5];            // comp words 1..5 (NONVOL_COMP_*)
    uint32_t compout[NONVOL_NUM_PAYOUTS];   // payout percent of places 1..5
    uint32_t comp_tail[3];       // comp words 6..8: start, stop, price to enter
    uint32_t tenab;              // carried only
    uint32_t cenab;              // local tournament mode
    uint32_t ptspergame[NONVOL_NUM_RULE_SETS];  // points to win, by rule set
    char compname[NONVOL_COMP_TEXT_WIDTH];  // name of the local tournament
    uint32_t camerasidetosidefollow;         // the puck camera follows sideways
    uint32_t tballshotshape[3];  // carried only
};

static_assert(sizeof(NonvolStruct) == NONVOL_SIZE, "settings record size");
static_assert(offsetof(NonvolStruct, vers) == 0, "vers");
static_assert(offsetof(NonvolStruct, free) == 8, "free");
static_assert(offsetof(NonvolStruct, chute) == 12, "chute");
static_assert(offsetof(NonvolStruct, centscredit) == 20, "centscredit");
static_assert(offsetof(NonvolStruct, centscontinue) == 24, "centscontinue");
static_assert(offsetof(NonvolStruct, reserved) == 28, "reserved");
static_assert(offsetof(NonvolStruct, maxroundscredit2p) == 32, "maxroundscredit2p");
static_assert(offsetof(NonvolStruct, centstourn) == 36, "centstourn");
static_assert(offsetof(NonvolStruct, creditaward) == 40, "creditaward");
static_assert(offsetof(NonvolStruct, vol) == 44, "vol");
static_assert(offsetof(NonvolStruct, ust) == 52, "ust");
static_assert(offsetof(NonvolStruct, ctry) == 56, "ctry");
static_assert(offsetof(NonvolStruct, arc) == 60, "arc");
static_assert(offsetof(NonvolStruct, str) == 124, "str");
static_assert(offsetof(NonvolStruct, cty) == 188, "cty");
static_assert(offsetof(NonvolStruct, zip) == 252, "zip");
static_assert(offsetof(NonvolStruct, fon) == 263, "fon");
static_assert(offsetof(NonvolStruct, fax) == 279, "fax");
static_assert(offsetof(NonvolStruct, em) == 295, "em");
static_assert(offsetof(NonvolStruct, pw) == 359, "pw");
static_assert(offsetof(NonvolStruct, tpw) == 423, "tpw");
static_assert(offsetof(NonvolStruct, padding) == 487, "padding");
static_assert(offsetof(NonvolStruct, tz) == 488, "tz");
static_assert(offsetof(NonvolStruct, ds) == 492, "ds");
static_assert(offsetof(NonvolStruct, dhcp) == 496, "dhcp");
static_assert(offsetof(NonvolStruct, ip) == 500, "ip");
static_assert(offsetof(NonvolStruct, nmsk) == 504, "nmsk");
static_assert(offsetof(NonvolStruct, gwy) == 508, "gwy");
static_assert(offsetof(NonvolStruct, ltyp) == 512, "ltyp");
static_assert(offsetof(NonvolStruct, modes) == 516, "modes");
static_assert(offsetof(NonvolStruct, igm) == 520, "igm");
static_assert(offsetof(NonvolStruct, anno) == 524, "anno");
static_assert(offsetof(NonvolStruct, music) == 532, "music");
static_assert(offsetof(NonvolStruct, astart) == 536, "astart");
static_assert(offsetof(NonvolStruct, tball) == 540, "tball");
static_assert(offsetof(NonvolStruct, compdesc) == 556, "compdesc");
static_assert(offsetof(NonvolStruct, comp) == 588, "comp 1..5");
static_assert(offsetof(NonvolStruct, compout) == 608, "compout");
static_assert(offsetof(NonvolStruct, comp_tail) == 628, "comp 6..8");
static_assert(offsetof(NonvolStruct, tenab) == 640, "tenab");
static_assert(offsetof(NonvolStruct, cenab) == 644, "cenab");
static_assert(offsetof(NonvolStruct, ptspergame) == 648, "ptspergame");
static_assert(offsetof(NonvolStruct, compname) == 668, "compname");
static_assert(offsetof(NonvolStruct, camerasidetosidefollow) == 700, "camerasidetosidefollow");
static_assert(offsetof(NonvolStruct, tballshotshape) == 704, "tballshotshape");
// The record is the file byte for byte; the cabinet is a little-endian machine.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the settings file is little-endian");

extern NonvolStruct g_nonvol;

// `comp` word 1..8 of a record (NONVOL_COMP_*); null for another number.
uint32_t* nonvol_comp_word(NonvolStruct* p_nonvol, int word);

// Start-up: books the power-up event, sets the full defaults, takes what
// "var/nonvol.bin" holds (at most 716 of its first 4096 bytes; a shorter file
// overwrites only its own length), resets the volumes of a file of version 2
// or lower, validates, sets magic and version and saves. A short file, a
// wrong magic word and every repaired field are reported in the log.
void init_nonvol(void);

// Brings every field that has a value item in the settings menus into its
// range (a number outside it takes the item's default; a text is terminated
// and cut at its first control character), then the four volumes. Every other
// text field is terminated at its last byte. Returns the number of fields
// repaired; each repair is reported by field name (never with a text's value).
int nonvol_validate(void);

// Resets the record to the menu defaults; without `full` the location fields
// (arc, str, cty, zip, fon, fax, em, pw, tpw, tz, ds, ust, ctry) survive.
void nonvol_set_defaults(bool full);

// Validates, then writes "var/nonvol.bin" through its "~" name (synced, then
// renamed over the old file, which stays when anything fails) and the text
// form "var/toserver/nonvol.txt" the same way; both files are created
// readable by the owner only. True when the record file was written.
bool nonvol_save(void);
