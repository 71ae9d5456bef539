/*
 * Serialises all log output behind one mutex. WriteLocked hands each line to the installed sink,
 * or, when there is none, converts it to UTF-8 and writes it to standard output with a flush.
 * WriteLogMessage breaks its parts into lines before it takes the lock, then writes all of them in
 * one hold.
 */
#include "platform/Log.h"

#include "platform/Cp932.h"

#include <cstdio>
#include <mutex>

namespace plat {
namespace {

std::mutex g_logLock;
LogSink g_sink;

void WriteLocked(std::string_view cp932Line)
{
    if (g_sink) {
        g_sink(cp932Line);
        return;
    }
    std::string utf8 = ToUtf8(cp932Line);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Where the line that starts `text` ends: after the last word that fits, else after the last slash
// that fits, else at the width (on a character boundary, so a byte or two short of it at most).
size_t LineEnd(std::string_view text)
{
    if (text.size() <= kLogShownBytes)
        return text.size();
    const size_t fit = FitOnCharBoundary(text, kLogShownBytes);
    // The text is longer than the width here, so text[fit] exists. When it is a space, the fitted
    // prefix already ends on a whole word.
    if (text[fit] == ' ')
        return fit;
    const std::string_view head = text.substr(0, fit);
    const size_t space = head.rfind(' ');
    // A space at 0 would give an empty line and no progress through the loop; such a word falls
    // through to the slash test or to the width.
    if (space != std::string_view::npos && space > 0)
        return space;
    const size_t slash = head.rfind('/');
    if (slash != std::string_view::npos && slash > 0)
        return slash + 1;
    return fit;
}

void DropLeadingSpaces(std::string_view& text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
}

void AppendBroken(std::string_view text, std::vector<std::string>& lines)
{
    DropLeadingSpaces(text);
    while (!text.empty()) {
        const size_t end = LineEnd(text);
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end);
        DropLeadingSpaces(text);
    }
}

} // namespace

void SetLogSink(LogSink sink)
{
    std::lock_guard<std::mutex> lock(g_logLock);
    g_sink = std::move(sink);
}

void WriteLogLine(std::string_view cp932Line)
{
    std::lock_guard<std::mutex> lock(g_logLock);
    WriteLocked(cp932Line);
}

std::vector<std::string> LogLinesOf(std::initializer_list<std::string_view> parts)
{
    std::string joined;
    for (std::string_view part : parts) {
        if (part.empty())
            continue;
        if (!joined.empty())
            joined += ' ';
        joined += part;
    }
    // For example, the parts "disk full" and "check save.cfg" join to 24 bytes, which is under 46,
    // so they become a single line. Empty parts add no spaces.
    if (joined.size() <= kLogShownBytes)
        return joined.empty() ? std::vector<std::string> {} : std::vector<std::string> { joined };
    std::vector<std::string> lines;
    // Otherwise each part is broken on its own, so every part starts a fresh line.
    for (std::string_view part : parts)
        AppendBroken(part, lines);
    return lines;
}

void WriteLogMessage(std::initializer_list<std::string_view> parts)
{
    const std::vector<std::string> lines = LogLinesOf(parts);
    std::lock_guard<std::mutex> lock(g_logLock);
    for (const std::string& line : lines)
        WriteLocked(line);
}

} // namespace plat
