#pragma once
// Model files (.qms) from text descriptions, and text descriptions of any model file.
//
// A description is a list of statements, one per line; ';' starts a comment, tokens are separated by
// blanks and may be quoted ("a name"). References name an entry ("ROOT"), give its index ("@3"), or
// none ("-"). Entries are numbered in the order they are first named (entry 0 is the null entry);
// `entry NAME sub N` declares one with another sub-file name. See README.md in this folder.
#include <cstdint>
#include <string>
#include <vector>

namespace qms {

// Builds the file; false with a message naming the line when the description is wrong.
bool WriteQms(const std::string& description, std::vector<uint8_t>& out, std::string& error);

// Describes a model file in the same text form; false (with what was described so far in `text`)
// when the file breaks the format.
bool DescribeQms(const uint8_t* data, size_t size, std::string& text, std::string& error);

} // namespace qms
