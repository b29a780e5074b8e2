/*
 * Supplies the venue tests with their scene paths, file readers, parsed-record searches and
 * geometry check. A test first builds a VenueDataDir, which links the game's data under the
 * relative name "data"; the listed scene paths begin with that name and open only while the link
 * is reachable. The record searches walk parser trees that the caller has already parsed, looking
 * through references to the value behind them. The shape and picture readers report failure by a
 * null or false result, so callers check that before using the output.
 */
#include "tests/datakit/venue_data.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/engine/gbitmap.h"
#include "platform/engine/ts_shape.h"

const char* const gVenueNames[6] = { "redlounge", "bigtex", "omalleys", "thedugout", "theloft", "whiskeythieves" };
const char* const gVenueRules[5] = { "lucky", "bumper", "pyramid", "pro", "beginner" };

// The link name is relative, so it is made in the current directory. symlink fails if "data"
// already exists there, which leaves mbOk false.
VenueDataDir::VenueDataDir()
{
    if (mTemp.path().empty()) return;
    mbOk = symlink(GAME_DIR "/data", "data") == 0;
}

// Gives 35 paths: 6 venues times 5 rule sets, such as data/scenes/bigtex_pro.og, then 5 lowres
// scenes that belong to no venue.
std::vector<std::string> venue_scene_files()
{
    std::vector<std::string> files;
    for (const char* p_venue : gVenueNames)
        for (const char* p_rules : gVenueRules) files.push_back(std::string("data/scenes/") + p_venue + "_" + p_rules + ".og");
    for (const char* p_rules : gVenueRules) files.push_back(std::string("data/scenes/lowres_") + p_rules + ".og");
    return files;
}

bool venue_file_exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An empty file succeeds with an empty vector; a file that can't be opened leaves the vector as it
// was.
bool venue_read_file(const std::string& path, std::vector<unsigned char>* p_bytes)
{
    FILE* p_file = fopen(path.c_str(), "rb");
    if (p_file == nullptr) return false;
    p_bytes->clear();
    unsigned char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p_file)) > 0) p_bytes->insert(p_bytes->end(), buffer, buffer + n);
    fclose(p_file);
    return true;
}

// Appends matches without clearing p_out, each record ahead of the records nested in it. The type
// is compared on the variable itself, while the members come from its resolved value.
void venue_find_records(ParserVar* p_var, const char* p_type, std::vector<ParserVar*>* p_out)
{
    if (p_var == nullptr) return;
    ParserVar* p_value = parser_var_resolve(p_var);
    if (strcmp(p_var->mpType->mName, p_type) == 0) p_out->push_back(p_var);
    if (p_value->mpType->mType != PARSER_TYPE_LIST) return;
    for (ParserVar* p_member = p_value->mpList; p_member != nullptr; p_member = p_member->mpNext)
        venue_find_records(p_member, p_type, p_out);
}

// The first match in list order wins. An empty result can mean either no such member or an empty
// one.
std::string venue_member_string(ParserVar* p_var, const char* p_name)
{
    std::vector<std::string> all = venue_member_strings(p_var, p_name);
    return all.empty() ? std::string() : all.front();
}

// Looks at direct members only, without descending. A matching member with a null value still
// counts, as an empty string.
std::vector<std::string> venue_member_strings(ParserVar* p_var, const char* p_name)
{
    std::vector<std::string> out;
    ParserVar* p_value = p_var != nullptr ? parser_var_resolve(p_var) : nullptr;
    if (p_value == nullptr || p_value->mpType->mType != PARSER_TYPE_LIST) return out;
    for (ParserVar* p_member = p_value->mpList; p_member != nullptr; p_member = p_member->mpNext) {
        int kind = p_member->mpType->mType;
        if ((kind == PARSER_TYPE_STRING || kind == PARSER_TYPE_PATH) && strcmp(p_member->mName, p_name) == 0)
            out.push_back(p_member->mpValue != nullptr ? (const char*)p_member->mpValue : "");
    }
    return out;
}

TSShape* venue_read_shape(const std::string& path)
{
    std::vector<unsigned char> bytes;
    if (!venue_read_file(path, &bytes)) return nullptr;
    return ts_shape_read(bytes.data(), bytes.size(), path.c_str());
}

bool venue_read_png(const std::string& path, int* p_width, int* p_height, std::vector<unsigned char>* p_rgba)
{
    GBitmap* p_bitmap = gbitmap_create();
    if (p_bitmap == nullptr) return false;
    bool b_ok = gbitmap_read_png_file(p_bitmap, path.c_str());
    if (b_ok) {
        *p_width = p_bitmap->mWidth;
        *p_height = p_bitmap->mHeight;
        // Rows are packed without padding, four bytes a pixel: in a picture 640 wide, pixel (320,
        // 300) starts at (300 * 640 + 320) * 4 = 769280.
        p_rgba->resize((size_t)p_bitmap->mWidth * (size_t)p_bitmap->mHeight * 4);
        for (int y = 0; y < p_bitmap->mHeight; y++)
            for (int x = 0; x < p_bitmap->mWidth; x++) {
                GColorRGBA c;
                gbitmap_get_color(p_bitmap, x, y, &c);
                unsigned char* p = &(*p_rgba)[((size_t)y * (size_t)p_bitmap->mWidth + (size_t)x) * 4];
                p[0] = c.mRed;
                p[1] = c.mGreen;
                p[2] = c.mBlue;
                p[3] = c.mAlpha;
            }
    }
    gbitmap_free(p_bitmap);
    return b_ok;
}

void venue_register_types(void)
{
    static const char* const sTypes[] = {
        "SCENE", "GAME_OBJECT", "GAME_OBJECT_INIT", "GAME_OBJECT_CHILD", "GRAPHICS_OBJECT_INIT", "GRAPHICS_MODEL_INIT",
        "GRAPHICS_OBJECT_TEXTURE", "SHADOW_OBJECT", "SHADOW_OBJECT_LOD", "SHADOW_PROJECTION", "SHADOW_DYNAMIC_RASTER",
        "STATE", "STATE_TRIGGER", "ANIM_SET", "ANIM_INIT", "ANIM",
    };
    for (const char* p_type : sTypes) parser_type_register_list(p_type);
}

bool venue_is_crowd_name(const char* p_name)
{
    // mLength must equal the length of mpText: a shorter one would let unrelated names through, as
    // 7 would accept every name starting with "XXXgirl". Anything may follow the prefix.
    struct Prefix { const char* mpText; size_t mLength; };
    static const Prefix sPrefixes[] = {
        { "XXXgirl01", 9 }, { "XXXgirl02", 9 }, { "XXXgirl03", 9 }, { "XXXgirl04", 9 }, { "XXXgirl11", 9 },
        { "XXXgirl13", 9 }, { "XXXman01", 8 },  { "XXXman02", 8 },  { "XXXman03", 8 },  { "XXXman04", 8 },
        { "XXXman12", 8 },  { "XXXman14", 8 },  { "XXXman15", 8 },  { "XXXMaleH1", 8 }, { "XXXMaleH2", 8 },
        { "XXXGirlH1", 8 }, { "XXXGirlH2", 8 },
    };
    for (const Prefix& prefix : sPrefixes) {
        if (strncmp(p_name, prefix.mpText, prefix.mLength) == 0) return true;
    }
    return false;
}

bool venue_is_missing_report(const std::string& text)
{
    // Matched as case-sensitive substrings, so one mark anywhere is enough, whether the text is a
    // single report or a program's whole output.
    static const char* const sMarks[] = {
        "unused var", "unable to", "not found", "cannot", "missing", "Illegal", "decipher", "Engine bug",
        "requires", "required", "no table", "messed up", "syntax error", "unknown identifier", "refused",
    };
    for (const char* p_mark : sMarks) {
        if (text.find(p_mark) != std::string::npos) return true;
    }
    return false;
}

// Where a segment from p to q meets the triangle (a, b, c): the fraction of
// the way, or a negative number when it misses. `b_one_sided` lets only a
// face turned towards p stop it (back faces are culled).
float venue_segment_hits_triangle(const float* p, const float* q, const float* a, const float* b, const float* c,
                            bool b_one_sided)
{
    float d[3], e1[3], e2[3];
    for (int k = 0; k < 3; k++) {
        d[k] = q[k] - p[k];
        e1[k] = b[k] - a[k];
        e2[k] = c[k] - a[k];
    }
    // Möller-Trumbore intersection: h is d x e2, and det nears zero when the segment runs parallel
    // to the triangle or the triangle has no area.
    const float h[3] = { d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0] };
    const float det = e1[0] * h[0] + e1[1] * h[1] + e1[2] * h[2];
    if (fabsf(det) < 1e-12f) return -1.f;
    // A triangle whose winding the ray sees clockwise faces away from p.
    if (b_one_sided && det < 0.f) return -1.f;
    const float inv = 1.f / det;
    const float s[3] = { p[0] - a[0], p[1] - a[1], p[2] - a[2] };
    // u and v weigh corners b and c; the point is inside when neither is negative and their sum is
    // at most 1.
    const float u = inv * (s[0] * h[0] + s[1] * h[1] + s[2] * h[2]);
    if (u < 0.f || u > 1.f) return -1.f;
    const float qv[3] = { s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0] };
    const float v = inv * (d[0] * qv[0] + d[1] * qv[1] + d[2] * qv[2]);
    if (v < 0.f || u + v > 1.f) return -1.f;
    const float t = inv * (e2[0] * qv[0] + e2[1] * qv[1] + e2[2] * qv[2]);
    // Both ends are excluded, so a triangle touching p or q doesn't count. From p (0.25, 0.25, 1)
    // to q (0.25, 0.25, -1) through (0,0,0), (1,0,0), (0,1,0): det = 2, u = v = 0.25, t = 0.5.
    return t > 0.f && t < 1.f ? t : -1.f;
}
