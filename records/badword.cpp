// The player-name filter: the word tables and the 32 transform combinations.
#include "records/badword.h"

#include <cctype>
#include <cstring>

#include "foundation/debug.h"

// Names longer than this are judged on their first characters: the
// look-alike pair "8 -> ate" makes a text up to three times longer, and the
// result must still fit the working buffer.
enum { BADWORD_MAX_NAME = (BADWORD_BUFFER_SIZE - 1) / 3 };

// Whole names that always pass (compared before anything else, exactly).
static const char* const skWholeNames[] = { "oxagames", "Dickson" };

// Innocent words that contain an offending fragment; each one's first
// occurrence is cut out before matching. The order matters ("click" stands
// twice so that a name holding it twice loses both).
static const char* const skAllowedWords[] = {
    "cowabunga", "accumul", "cumula", "analog", "analys", "analyz", "banal", "cryptanal", "butter",
    "pinkpanther", "insertcoin", "pinkthing", "pinkfloyd", "inpink", "pinky", "slik", "slick", "like",
    "skill", "button", "sement", "braid", "bungalow", "bungle", "bushel", "campus", "cheat", "circumvent",
    "click", "comet", "commem", "commen", "commer", "cumb", "cumen", "acumin", "click", "flick", "garlic",
    "olympus", "lickety", "likable", "puzz", "pizz", "rappel", "baseball", "basemen", "horsemen",
    "basketball", "cabal", "cannonball", "chronicle", "cornball", "cymbal", "eightball", "eyeball",
    "fastball", "fireball", "football", "goofball", "hardball", "lowball", "label", "mothball", "oddball",
    "bail", "count", "correct", "direct", "espous", "grape", "yester", "vacuum", "therapeut", "balsam",
    "balsawood",
};

// One rewriting rule: where mpFrom starts at the current position, mpTo is written instead. Table
// order is part of the rule, since badword_substitute takes the first pair that fits, so a longer
// spelling must stand before a shorter one that begins it.
struct BadwordPair {
    const char* mpFrom;
    const char* mpTo;
};

// Look-alike spellings undone, tried in this order at each position.
static const BadwordPair skLeetPairs[] = {
    { "ph", "f" }, { "ck", "k" }, { "1", "i" },  { "3", "e" },  { "4", "a" },  { "5", "s" },  { "6", "g" },
    { "7", "t" },  { "9", "g" },  { "0", "o" },  { "!", "i" },  { "@", "a" },  { "#", "h" },  { "$", "s" },
    { "+", "t" },  { "ks", "x" }, { "c", "k" },  { "gg", "g" }, { "8", "ate" }, { "ck", "c" }, { "z", "s" },
    { "ss", "s" }, { "ll", "l" }, { "y", "i" },  { "s", "5" },
};

// Applied before the look-alike pairs when both are chosen, so a "4" is read as "for" in those
// combinations and as "a" in the ones that use the look-alike pairs alone.
static const BadwordPair skExtraPairs[] = { { "4", "for" }, { "8", "ate" } };

// Searched in every combination, reversed ones too: the commonest word
// written backwards.
static const char* const skExtraFragment = "kcuf";

// Fragments that make a name of exactly three characters offensive.
static const char* const skShortFragments[] = {
    "fuk", "fuc", "fck", "fuq", "fux", "fu", "phk", "ass", "azz", "fag", "fgt", "cum", "kum", "jiz", "tit",
    "kkk", "nig", "kik", "dik", "dic", "dck", "cok", "cnt", "kun", "twt", "pis", "sht", "sh1", "crp", "sex",
    "xxx", "69", "666", "wtf", "kys", "fap", "jap", "poo", "vag", "sux", "hoe", "nzi", "sob", "btch", "slt",
};

// Offensive words searched for anywhere in a normalised name.
static const char* const skDeniedWords[] = {
    "fuck", "fuk", "fuq", "fck", "phuk", "phuck", "fukk", "fcuk", "fvck", "motherf", "mofo", "mthrfkr",
    "fux", "phux", "shit", "shyt", "sht", "shiet", "sheeit", "shiz", "bullsh", "crap", "piss", "poop",
    "fart", "cunt", "kunt", "twat", "pussy", "vagina", "vajay", "vajj", "clit", "cooch", "kooch", "cooter",
    "cock", "dick", "dck", "penis", "pecker", "prick", "schlong", "knob", "balls", "ballz", "bollock",
    "testic", "nutsack", "scrot", "tits", "titt", "boob", "nipple", "asshole", "ahole", "azz", "anal",
    "butt", "booty", "rectum", "rimjob", "bitch", "bich", "biatch", "beotch", "biotch", "bytch", "slut",
    "whore", "skank", "hooker", "harlot", "bastard", "basterd", "damn", "goddam", "bloody", "bugger",
    "wank", "jackoff", "jerkoff", "jizz", "jiz", "jism", "cum", "semen", "sperm", "spunk", "splooge",
    "orgasm", "orgy", "secks", "seks", "sexy", "porn", "xxx", "nude", "naked", "horny", "erotic", "fetish",
    "bdsm", "bondage", "dildo", "vibrator", "buttplug", "blowjob", "handjob", "footjob", "69", "suck",
    "sux", "lick", "shag", "bonk", "grope", "molest", "rape", "incest", "pedo", "paedo", "pedophil",
    "nonce", "beastial", "zoophil", "necrophil", "nigger", "nigga", "nigr", "negro", "coon", "darkie",
    "jigaboo", "porchmonk", "wetback", "beaner", "greaser", "chink", "gook", "zipperhead", "kike", "kyke",
    "raghead", "towelhead", "sandnig", "paki", "wog", "honky", "honkey", "whitey", "gringo", "injun",
    "squaw", "redskin", "golliwog", "fag", "fgt", "dyke", "lesbo", "tranny", "shemale", "ladyboy",
    "poofter", "retard", "retrd", "spaz", "spastic", "cripple", "imbecil", "dumbass", "dipshit",
    "shithead", "dickhead", "butthead", "asshat", "douche", "scumbag", "nazi", "hitler", "kkk", "klan",
    "whitepower", "wpww", "1488", "swastika", "holocaust", "genocide", "jihad", "taliban", "alqaeda",
    "murder", "suicide", "kys", "bomb", "nuke", "satan", "666", "lucifer", "antichrist", "heroin",
    "cocaine", "junkie", "lsd", "ecstasy", "mdma", "stfu", "gtfo", "wtf", "omfg", "milf", "dilf", "gilf",
    "bbw", "fap", "masturb", "jackass", "pimp", "stripper", "hustler", "playboy", "camgirl", "onlyfans",
    "panties", "crotch", "taint", "queef", "smegma", "felch", "fisting", "gangbang", "bukkake", "cumshot",
    "creampie", "deepthroat", "teabag", "enema", "poontang", "punani", "poonani", "minge", "tosser",
    "knobend", "bellend", "minger", "munter", "trollop", "strumpet", "hussy", "floozy", "bimbo", "cuck",
    "incel", "thot", "hoebag", "skeezer", "hooters", "honkers", "a55", "b00b", "b1tch", "c0ck", "d1ck",
    "f4g", "n1g", "sh1t", "p0rn", "s3x", "ph4g", "dingleb", "wazoo",
};

// Plain substring search that stops at the first hit. It is case-sensitive and the tables are
// lower case, so the text has to be lowered beforehand, as badword_check does.
static bool badword_find(const char* p_text, const char* const* pp_words, size_t count)
{
    for (size_t ii = 0; ii < count; ii++) {
        if (strstr(p_text, pp_words[ii]) != NULL) {
            return true;
        }
    }
    return false;
}

// Compacts in place: the write position never passes the read position, so no second buffer is
// needed. Only ' ' is dropped; tabs and other blanks stay.
void badword_strip_spaces(char* p_text)
{
    ASSERT_OR_RETURN(p_text != NULL);
    char* p_out = p_text;
    for (const char* p_in = p_text; *p_in != '\0'; p_in++) {
        if (*p_in != ' ') {
            *p_out++ = *p_in;
        }
    }
    *p_out = '\0';
}

// Each table entry cuts at most one occurrence, from the text the earlier entries left behind. For
// example "bigbutton" becomes "big", so the denied "butt" inside "button" no longer counts.
void badword_remove_allowed(char* p_text)
{
    ASSERT_OR_RETURN(p_text != NULL);
    for (const char* p_word : skAllowedWords) {
        char* p_found = strstr(p_text, p_word);
        if (p_found != NULL) {
            const size_t length = strlen(p_word);
            // The ranges overlap, hence memmove; the + 1 brings the terminator along.
            memmove(p_found, p_found + length, strlen(p_found + length) + 1);
        }
    }
}

void badword_strip_non_alnum(char* p_text)
{
    ASSERT_OR_RETURN(p_text != NULL);
    char* p_out = p_text;
    for (const char* p_in = p_text; *p_in != '\0'; p_in++) {
        // The cast matters: isalnum is undefined for negative values, which a plain char above 127
        // can have.
        if (isalnum((unsigned char)*p_in)) {
            *p_out++ = *p_in;
        }
    }
    *p_out = '\0';
}

// Leaves one character of each run, doubles included: "coool" becomes "col". Denied words spelled
// with a double letter can therefore match only in combinations that skip this step.
void badword_collapse_repeats(char* p_text)
{
    ASSERT_OR_RETURN(p_text != NULL);
    // An empty text has to leave here, because the loop starts at the second character and would
    // read past the terminator.
    if (*p_text == '\0') {
        return;
    }
    char* p_out = p_text + 1;
    for (const char* p_in = p_text + 1; *p_in != '\0'; p_in++) {
        // Compares with the last character kept, not the last one read; the first character is
        // always kept, so p_out[-1] is valid from the start.
        if (*p_in != p_out[-1]) {
            *p_out++ = *p_in;
        }
    }
    *p_out = '\0';
}

// Rebuilds the text from left to right with the first pair whose "from"
// text starts at each position; the result is cut at the buffer's end.
static void badword_substitute(char* p_text, const BadwordPair* p_pairs, size_t num_pairs)
{
    char result[BADWORD_BUFFER_SIZE];
    size_t out = 0;
    const char* p_in = p_text;
    while (*p_in != '\0' && out < sizeof result - 1) {
        const BadwordPair* p_match = NULL;
        // The first fitting pair wins: with the look-alike table "back" gives "bak", because "ck"
        // is tried before the single "c", which would have given "bakk".
        for (size_t ii = 0; ii < num_pairs; ii++) {
            const size_t from_length = strlen(p_pairs[ii].mpFrom);
            if (strncmp(p_in, p_pairs[ii].mpFrom, from_length) == 0) {
                p_match = &p_pairs[ii];
                break;
            }
        }
        if (p_match == NULL) {
            result[out++] = *p_in++;
            continue;
        }
        for (const char* p_to = p_match->mpTo; *p_to != '\0' && out < sizeof result - 1; p_to++) {
            result[out++] = *p_to;
        }
        // Reading goes on behind the replaced characters, and what was written is not looked at
        // again, so one replacement cannot set off another in the same pass.
        p_in += strlen(p_match->mpFrom);
    }
    result[out] = '\0';
    // Copies up to BADWORD_BUFFER_SIZE bytes back, terminator included, so the caller's buffer
    // must have that size even for a short text.
    memcpy(p_text, result, out + 1);
}

// For example "4um" becomes "forum" and "gr8" becomes "grate".
void badword_substitute_extra(char* p_text)
{
    ASSERT_OR_RETURN(p_text != NULL);
    badword_substitute(p_text, skExtraPairs, sizeof skExtraPairs / sizeof skExtraPairs[0]);
}

// For example "p4nda" becomes "panda" and "b00k" becomes "book".
void badword_substitute_leet(char* p_text)
{
    ASSERT_OR_RETURN(p_text != NULL);
    badword_substitute(p_text, skLeetPairs, sizeof skLeetPairs / sizeof skLeetPairs[0]);
}

// The extra fragment counts in both modes. badword_check turns the denied words off for reversed
// texts, since an innocent name may hold one backwards: "mucous" reversed is "suocum", which
// contains "cum".
bool badword_match(const char* p_text, bool b_search_denied)
{
    ASSERT_OR_RETURN(p_text != NULL, false);
    if (strstr(p_text, skExtraFragment) != NULL) {
        return true;
    }
    return b_search_denied && badword_find(p_text, skDeniedWords, sizeof skDeniedWords / sizeof skDeniedWords[0]);
}

// Searches for substrings, so a two-character fragment also hits inside a three-character name:
// "a69" matches through "69".
bool badword_match_fragments(const char* p_text)
{
    ASSERT_OR_RETURN(p_text != NULL, false);
    return badword_find(p_text, skShortFragments, sizeof skShortFragments / sizeof skShortFragments[0]);
}

// Swaps from both ends towards the middle; a middle character stays put, and texts of length 0 or
// 1 are left alone.
static void badword_reverse(char* p_text)
{
    size_t length = strlen(p_text);
    for (size_t ii = 0; ii < length / 2; ii++) {
        const char c = p_text[ii];
        p_text[ii] = p_text[length - 1 - ii];
        p_text[length - 1 - ii] = c;
    }
}

// Lowers the name and drops its blanks, then judges it: exactly three characters go to the short
// fragments alone, longer names through the 32 combinations until one hits. NULL and names under
// three characters are accepted.
bool badword_check(const char* p_name)
{
    if (p_name == NULL || strlen(p_name) < 3) {
        return false;
    }
    // Compared before lowering, so case counts: "Dickson" passes here, while "dickson" goes on to
    // the word search.
    for (const char* p_whole : skWholeNames) {
        if (strcmp(p_name, p_whole) == 0) {
            return false;
        }
    }
    char working[BADWORD_BUFFER_SIZE];
    size_t length = 0;
    // The limit counts kept characters, so blanks use none of it. With a 1024-byte buffer it is
    // 341; tripled that is 1023, which leaves room for the terminator.
    for (const char* p = p_name; *p != '\0' && length < BADWORD_MAX_NAME; p++) {
        if (*p != ' ') {
            working[length++] = (char)tolower((unsigned char)*p);
        }
    }
    working[length] = '\0';
    // Measured again because blanks are gone: "a b" has three characters as typed but only two
    // here.
    if (length < 3) {
        return false;
    }
    if (length == 3) {
        return badword_match_fragments(working);
    }
    // Each bit of the mask switches one transform, and mask 0 tests the name with only the allowed
    // words cut. "b.o.m.b" gets through masks 0 to 15, then mask 16 removes the dots and "bomb"
    // matches.
    for (int mask = 0; mask < 32; mask++) {
        char text[BADWORD_BUFFER_SIZE];
        // The transforms work in place, so each combination needs a fresh copy of the lowered
        // name.
        memcpy(text, working, length + 1);
        // Runs before the other transforms, so an innocent word is exempt only when spelled
        // plainly.
        badword_remove_allowed(text);
        // Goes first because it also removes "!", "@" and "$"; the look-alike step sees those only
        // in combinations without this bit.
        if (mask & 16) badword_strip_non_alnum(text);
        if (mask & 1) badword_collapse_repeats(text);
        if (mask & 2) badword_substitute_extra(text);
        // Reversing before the look-alike step lets pairs apply to the text as read backwards: a
        // typed "hp" turns into "ph" and then "f".
        if (mask & 4) badword_reverse(text);
        if (mask & 8) badword_substitute_leet(text);
        if (badword_match(text, (mask & 4) == 0)) {
            return true;
        }
    }
    return false;
}
