// Test helper: the whole of a file as bytes in a string ("" when it cannot
// be opened), for comparing what the code under test wrote.
#pragma once

#include <string>

std::string test_read_file(const std::string& path);
