/*
 * Finds the names that ".og" text uses like record types by walking its tokens, without building
 * any values. The entry call normalizes the path and starts a recursive scan that shares its found
 * names, declared variable names and visited paths across the whole include tree. A file is
 * scanned to its end before the files it includes. Types already registered with the parser are
 * left out of the result, so the caller has to register the ones it knows first.
 */
#include "tools/ogfmt/ogfmt_types.h"

#include <cstring>
#include <vector>

#include "foundation/lib_file.h"
#include "foundation/parser.h"

namespace {

// Without this list "ELSE {" would count as a declaration, being a name directly before a brace.
const char* const kKeywords[] = {"DIR", "INCLUDE", "IF", "ELSE", "TYPE"};

struct Scan {
    std::set<std::string>* mpFound;
    std::set<std::string> mDeclaredNames;
    std::set<std::string> mVisitedFiles;
};

bool is_keyword(const std::string& name)
{
    for (const char* p_keyword : kKeywords) {
        if (name == p_keyword) return true;
    }
    return false;
}

std::string token_text(const ParserToken& token) { return std::string(token.mpChars, (size_t)token.mNumChars); }

// The next token that is no blank, line feed, stray character or comment.
int32_t next_token(const ParserToken* p_tokens, int32_t num_tokens, int32_t i)
{
    while (i < num_tokens) {
        int32_t ttype = p_tokens[i].mType;
        if (ttype == PARSER_TOKEN_SPACE || ttype == PARSER_TOKEN_NEWLINE || ttype == PARSER_TOKEN_UNKNOWN) {
            i++;
        } else if (ttype == PARSER_TOKEN_COMMENT) {
            while (i < num_tokens && p_tokens[i].mType != PARSER_TOKEN_NEWLINE) i++;
        } else {
            break;
        }
    }
    // With nothing left this is num_tokens or more, so callers compare the index with num_tokens
    // before they read a token.
    return i;
}

// The quoted text of "KEYWORD = "text";" starting at the keyword, or "" when absent.
bool control_text(const ParserToken* p_tokens, int32_t num_tokens, int32_t i, std::string* p_text)
{
    int32_t k = next_token(p_tokens, num_tokens, i + 1);
    if (k >= num_tokens || p_tokens[k].mType != PARSER_TOKEN_EQUALS) return false;
    k = next_token(p_tokens, num_tokens, k + 1);
    if (k >= num_tokens || p_tokens[k].mType != PARSER_TOKEN_QUOTE) return false;
    int32_t close = k + 1;
    while (close < num_tokens && p_tokens[close].mType != PARSER_TOKEN_QUOTE) close++;
    if (close >= num_tokens) return false;
    // The text runs from behind the opening quote up to the closing one, blanks included, so "a b"
    // gives three characters. Both tokens must point into the same buffer for the subtraction to
    // hold.
    const char* p_start = p_tokens[k].mpChars + 1;
    p_text->assign(p_start, (size_t)(p_tokens[close].mpChars - p_start));
    return true;
}

void scan_file(Scan* p_scan, const std::string& path, int depth)
{
    // A path enters the set on its first visit, so files that include each other end here instead
    // of recursing on.
    if (depth > PARSER_FILE_DEPTH_MAX || !p_scan->mVisitedFiles.insert(path).second) return;
    uint32_t size = 0;
    if (!file_get_size(&size, path.c_str()) || size == 0) return;
    std::vector<char> chars(size);
    uint32_t num_read = file_read(chars.data(), path.c_str(), size);
    int32_t num_tokens = 0;
    ParserToken* p_tokens = parser_tokenize(&num_tokens, chars.data(), (int32_t)num_read);
    if (p_tokens == nullptr) return;

    // INCLUDE resolves against dir as it stands at that point, so a DIR statement affects just the
    // includes after it.
    char dir[PARSER_FILENAME_SIZE];
    parser_dir_from_name(dir, path.c_str(), sizeof dir);
    std::vector<std::string> includes;
    int32_t i = next_token(p_tokens, num_tokens, 0);
    while (i < num_tokens) {
        const ParserToken& token = p_tokens[i];
        if (token.mType == PARSER_TOKEN_QUOTE) {  // texts hold no declarations
            i++;
            while (i < num_tokens && p_tokens[i].mType != PARSER_TOKEN_QUOTE) i++;
            i = next_token(p_tokens, num_tokens, i + 1);
            continue;
        }
        if (token.mType != PARSER_TOKEN_NAME) {
            i = next_token(p_tokens, num_tokens, i + 1);
            continue;
        }
        std::string name = token_text(token);
        std::string text;
        if (name == "INCLUDE" && control_text(p_tokens, num_tokens, i, &text)) {
            char joined[PARSER_PATH_SIZE];
            if (parser_make_abs_path(joined, dir, text.c_str(), sizeof joined) >= 0) {
                parser_normalize_path(joined);
                includes.push_back(joined);
            }
        } else if (name == "DIR" && control_text(p_tokens, num_tokens, i, &text)) {
            char own_dir[PARSER_FILENAME_SIZE];
            char joined[PARSER_PATH_SIZE];
            // A DIR starts from the file's own folder, not from the previous DIR: in shots/x.og,
            // DIR = "a" followed by DIR = "b" leads to shots/b, not shots/a/b.
            parser_dir_from_name(own_dir, path.c_str(), sizeof own_dir);
            if (parser_make_abs_path(joined, own_dir, text.c_str(), sizeof joined) >= 0) {
                if (parser_normalize_path(joined) < (int32_t)sizeof dir) memcpy(dir, joined, strlen(joined) + 1);
            }
        } else if (!is_keyword(name) && !parser_type_exists(name.c_str())) {
            int32_t k = next_token(p_tokens, num_tokens, i + 1);
            int32_t after = k < num_tokens ? p_tokens[k].mType : -1;
            if (after == PARSER_TOKEN_NAME) {
                std::string var_name = token_text(p_tokens[k]);
                int32_t v = next_token(p_tokens, num_tokens, k + 1);
                int32_t value = v < num_tokens ? p_tokens[v].mType : -1;
                if ((value == PARSER_TOKEN_OPEN_BRACE || value == PARSER_TOKEN_EQUALS) && !is_keyword(var_name) &&
                    p_scan->mDeclaredNames.count(name) == 0) {
                    // "=" with a number or text behind it is a new value, not a record.
                    int32_t w = value == PARSER_TOKEN_EQUALS ? next_token(p_tokens, num_tokens, v + 1) : v;
                    // "SHOT a {" and "SHOT a = b" both add SHOT; "SHOT a = 5" adds nothing.
                    if (value == PARSER_TOKEN_OPEN_BRACE || (w < num_tokens && p_tokens[w].mType == PARSER_TOKEN_NAME)) {
                        p_scan->mpFound->insert(name);
                        // The loop moves on by one token, so the variable is looked at next. In
                        // "SHOT a {" the name a stands before a brace too and would be taken for a
                        // type if it were not noted here.
                        p_scan->mDeclaredNames.insert(var_name);
                    }
                }
            } else if (after == PARSER_TOKEN_OPEN_BRACE && p_scan->mDeclaredNames.count(name) == 0) {
                p_scan->mpFound->insert(name);
            }
        } else if (parser_type_exists(name.c_str())) {
            int32_t k = next_token(p_tokens, num_tokens, i + 1);
            if (k < num_tokens && p_tokens[k].mType == PARSER_TOKEN_NAME) {
                // The variable of a registered type needs noting for the same reason: a brace may
                // follow it.
                p_scan->mDeclaredNames.insert(token_text(p_tokens[k]));
            }
        }
        i = next_token(p_tokens, num_tokens, i + 1);
    }
    parser_tokens_free(p_tokens);
    for (const std::string& include : includes) scan_file(p_scan, include, depth + 1);
}

}  // namespace

void ogfmt_find_record_types(const char* p_path, std::set<std::string>* p_found)
{
    if (p_path == nullptr || p_found == nullptr) return;
    char path[PARSER_PATH_SIZE];
    if (parser_make_abs_path(path, nullptr, p_path, sizeof path) < 0) return;
    // Included paths are normalized the same way, so a file that includes the starting file finds
    // it already visited.
    parser_normalize_path(path);
    Scan scan;
    scan.mpFound = p_found;
    scan_file(&scan, path, 0);
}
