#pragma once
// What the program's command line asks for: the operator program (no argument), the headless host
// of one save slot (one argument), or the usage.
#include <string>

enum class ProgramRoad {
    kOperator, // no argument
    kHeadless, // one argument: the save slot (checked by the headless host itself)
    kUsage, // --help or -h: the usage on standard output, exit 0
    kRefused, // an unknown option or a second argument: the usage on standard error, exit 2
};

struct CommandLine {
    ProgramRoad road = ProgramRoad::kOperator;
    // The slot argument for kHeadless; the argument refused for kRefused.
    std::string argument;
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// The short usage: the slot argument, what no argument does, VELDRAN_VIDEO, where the settings live
// and the exit statuses.
const char* UsageText();
