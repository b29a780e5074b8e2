// Record-type discovery for ogfmt: the names that stand where a declaration's
// type stands in a ".og" file and in the files it includes.
#pragma once

#include <set>
#include <string>

// Adds to *p_found every name that is declared with like a record type in the
// file (a name followed by a variable name and "{" or "=", or directly by
// "{", that is no control keyword, no registered type and no name declared
// before), and does the same for the files its INCLUDE statements name,
// resolved as the reader resolves them (DIR included).
void ogfmt_find_record_types(const char* p_path, std::set<std::string>* p_found);
