// Helpers for the venue data tests: the game directory's generated data
// seen from a temporary folder, the scene files, the files a record names,
// and small readers of shapes and pictures.
#pragma once

#include <string>
#include <vector>

#include "foundation/parser.h"
#include "tests/support/temp_dir.h"

struct TSShape;

// A temporary folder whose "data" is the built game directory's data, made
// current for the test (the game reads "data/..." from where it runs).
class VenueDataDir {
public:
    VenueDataDir();
    bool ok() const { return mbOk; }
    const std::string& path() const { return mTemp.path(); }

private:
    TempDirScope mTemp{ "venuetest" };
    bool mbOk = false;
};

// The six venues in the scene manager's order and the five rule words.
extern const char* const gVenueNames[6];
extern const char* const gVenueRules[5];

// "data/scenes/<venue>_<rules>.og" for all 30, then the 5 low-resolution ones.
std::vector<std::string> venue_scene_files();

bool venue_file_exists(const std::string& path);
bool venue_read_file(const std::string& path, std::vector<unsigned char>* p_bytes);

// Every record of a type below p_var (itself included), in file order.
void venue_find_records(ParserVar* p_var, const char* p_type, std::vector<ParserVar*>* p_out);
// The text of a STRING member, or "" when there is none.
std::string venue_member_string(ParserVar* p_var, const char* p_name);
// Every STRING member of that name.
std::vector<std::string> venue_member_strings(ParserVar* p_var, const char* p_name);

// A shape read from a file (null when it does not read); free with ts_shape_free.
TSShape* venue_read_shape(const std::string& path);

// RGBA pixels of a PNG, rows top first; false when it does not read.
bool venue_read_png(const std::string& path, int* p_width, int* p_height, std::vector<unsigned char>* p_rgba);

// Registers the record types of scenes and object files under the names
// their readers know, for reading the files without the readers.
void venue_register_types(void);

// The crowd's names: the nine characters of "XXXgirl01", "XXXgirl02",
// "XXXgirl03", "XXXgirl04", "XXXgirl11", "XXXgirl13", the eight of
// "XXXman01" ... "XXXman15", or the first eight of "XXXMaleH1", "XXXMaleH2",
// "XXXGirlH1", "XXXGirlH2", case-sensitive.
bool venue_is_crowd_name(const char* p_name);

// The texts of reports that mean a file or a key was missing or not read.
bool venue_is_missing_report(const std::string& text);

// Where a segment from p to q meets the triangle (a, b, c): the fraction of
// the way, or a negative number when it misses. `b_one_sided` lets only a
// face turned towards p stop it (back faces are culled).
float venue_segment_hits_triangle(const float* p, const float* q, const float* a, const float* b, const float* c,
                                  bool b_one_sided);
