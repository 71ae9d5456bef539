#pragma once
// The source of the text table, data-src/text/texts.txt: UTF-8, one text per line as
// NUMBER<TAB>TEXT with numbers ascending; lines starting with '#' and empty lines are ignored; TEXT
// takes the escapes \n, \t and \\. Numbers not listed become empty entries and the table holds
// the highest number + 1 entries.
#include <string>
#include <vector>

// Parses the source and converts every text to code page 932. On failure returns false and puts
// "file:line: reason" into `error`; a character without a code page 932 form is a failure.
bool ParseTextSource(const std::string& utf8Source, const std::string& fileName,
    std::vector<std::string>& cp932Texts, std::string& error);

// The source form of a table: every non-empty entry as one line, texts converted to UTF-8 and
// escaped (and the last entry even when empty), so that parsing the result gives the same table back.
std::string FormatTextSource(const std::vector<std::string>& cp932Texts);

// UTF-8 to code page 932, failing when a character has no counterpart (or the UTF-8 is invalid).
bool ConvertToCp932(const std::string& utf8, std::string& cp932);
