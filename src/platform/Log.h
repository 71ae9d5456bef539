#pragma once
// Where log lines go. Until the log window exists, lines are written to standard output in UTF-8;
// the window installs its own sink and takes them as code page 932 text.
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

using LogSink = std::function<void(std::string_view cp932Line)>;

// The bytes of a line that the console's log window shows after its time stamp. A line written for
// the operator says what went wrong, and the setting or file to change, within them.
constexpr size_t kLogShownBytes = 46;

// Installs a sink; an empty function restores standard output.
void SetLogSink(LogSink sink);
// Sends one line (code page 932, without its line break) to the current sink.
void WriteLogLine(std::string_view cp932Line);

// The lines of a message made of parts, each at most kLogShownBytes long: the parts joined by
// spaces when that fits on one line, otherwise each part from the start of a line of its own, so
// that a part written to fit is read whole. A part too long for a line is broken at its spaces, a
// word too long at its last slash that fits (a path), else where the line ends; never inside a
// double-byte character.
std::vector<std::string> LogLinesOf(std::initializer_list<std::string_view> parts);
// Writes the lines of LogLinesOf(parts), one after the other under one hold of the log, so that
// another thread's line never falls between them.
void WriteLogMessage(std::initializer_list<std::string_view> parts);

} // namespace plat
