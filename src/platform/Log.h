#pragma once
// Where log lines go. Until the log window exists, lines are written to standard output in UTF-8;
// the window installs its own sink and takes them as code page 932 text.
#include <functional>
#include <string_view>

namespace plat {

using LogSink = std::function<void(std::string_view cp932Line)>;

// Installs a sink; an empty function restores standard output.
void SetLogSink(LogSink sink);
// Sends one line (code page 932, without its line break) to the current sink.
void WriteLogLine(std::string_view cp932Line);

} // namespace plat
