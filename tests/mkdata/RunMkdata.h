#pragma once
// Runs the data-set builder of this build with its arguments and collects what it prints.
#include <cstdio>
#include <string>
#include <sys/wait.h>

// The exit code of mkdata, or -1 when it could not be run or did not exit normally.
inline int RunMkdata(const std::string& args, std::string* output = nullptr)
{
    FILE* pipe = popen((std::string(MKDATA_EXE) + " " + args + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;)
        text.append(buf, n);
    const int status = pclose(pipe);
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int RunMkdata(const std::string& args, std::string& output)
{
    return RunMkdata(args, &output);
}
