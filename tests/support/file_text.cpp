/*
 * Reads the file in binary mode, so line endings arrive unchanged.
 */
#include "tests/support/file_text.h"

#include <fstream>
#include <sstream>

std::string test_read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
