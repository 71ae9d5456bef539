#pragma once
// Reading the authored record files: comma-separated rows with their line numbers, and the checks
// every file shares. A failed check names the file and the line and ends the tool.
#include <cstdint>
#include <string>
#include <vector>

#include "common/CppSource.h"

namespace gamerecords {

struct Row {
    std::string file;
    int line = 0;
    std::vector<std::string> fields;
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& what);
[[noreturn]] void Fail(const Row& row, const std::string& what);

// Rows of a UTF-8 CSV file; '#' lines and empty lines are skipped. Every row must have `fields`
// fields (a field in double quotes keeps its commas).
std::vector<Row> ReadRows(const std::string& dir, const std::string& name, size_t fields);

long ToInt(const Row& row, const std::string& text, long min, long max);
long ToHex(const Row& row, const std::string& text, long min, long max);
float ToFloat(const Row& row, const std::string& text);
using gen::SplitSpaces;
std::vector<long> ToInts(const Row& row, const std::string& text, long min, long max);

// The text in code page 932; refused when a character has no form there or it is longer than
// `maxBytes` bytes.
std::string ToCp932(const Row& row, const std::string& utf8, size_t maxBytes, const char* what);

// Checks that the rows' first field holds each id 0..count-1 once and returns the rows in id order.
std::vector<Row> InIdOrder(const std::vector<Row>& rows, int32_t count, const std::string& file);

// C++ spellings.
using gen::Literal;
std::string FloatText(float v);

} // namespace gamerecords
