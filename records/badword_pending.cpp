// Stub of the player-name filter: no name is refused.
#include "records/badword.h"

// Answers false to every query and leaves every text unchanged, so each name is accepted; it
// defines the same functions as records/badword.cpp, so a program can link only one of the two.
bool badword_check(const char* p_name)
{
    (void)p_name;
    return false;
}
void badword_strip_spaces(char* p_text) { (void)p_text; }
void badword_remove_allowed(char* p_text) { (void)p_text; }
void badword_strip_non_alnum(char* p_text) { (void)p_text; }
void badword_collapse_repeats(char* p_text) { (void)p_text; }
void badword_substitute_extra(char* p_text) { (void)p_text; }
void badword_substitute_leet(char* p_text) { (void)p_text; }
bool badword_match(const char* p_text, bool b_search_denied)
{
    (void)p_text;
    (void)b_search_denied;
    return false;
}
bool badword_match_fragments(const char* p_text)
{
    (void)p_text;
    return false;
}
