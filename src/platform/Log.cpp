#include "platform/Log.h"

#include "platform/Cp932.h"

#include <cstdio>
#include <mutex>

namespace plat {
namespace {

std::mutex g_logLock;
LogSink g_sink;

} // namespace

void SetLogSink(LogSink sink)
{
    std::lock_guard<std::mutex> lock(g_logLock);
    g_sink = std::move(sink);
}

void WriteLogLine(std::string_view cp932Line)
{
    std::lock_guard<std::mutex> lock(g_logLock);
    if (g_sink) {
        g_sink(cp932Line);
        return;
    }
    std::string utf8 = ToUtf8(cp932Line);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace plat
