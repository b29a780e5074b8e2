// The player-name filter: a name typed on the cabinet is refused when any of
// 32 combinations of normalising transforms (blanks and punctuation removed,
// repeated letters collapsed, look-alike characters undone, the text
// reversed) makes it contain an offensive word. Innocent words that hold an
// offending fragment are cut out first. A pure function of the name.
#pragma once

// The working buffers of the transforms (names are far shorter).
enum { BADWORD_BUFFER_SIZE = 1024 };

// True when the name is offensive (the caller refuses it and asks again).
bool badword_check(const char* p_name);

// The transforms, each in place on a terminated text in a buffer of
// BADWORD_BUFFER_SIZE characters.
void badword_strip_spaces(char* p_text);
void badword_remove_allowed(char* p_text);
void badword_strip_non_alnum(char* p_text);
void badword_collapse_repeats(char* p_text);
// 4 -> for, 8 -> ate.
void badword_substitute_extra(char* p_text);
// The 25 look-alike pairs (0 -> o, 1 -> i, $ -> s, ...).
void badword_substitute_leet(char* p_text);

// True when the extra fragment occurs in the text, or, with
// b_search_denied, any denied word.
bool badword_match(const char* p_text, bool b_search_denied);
// True when any short fragment occurs in the text (names of three characters).
bool badword_match_fragments(const char* p_text);
