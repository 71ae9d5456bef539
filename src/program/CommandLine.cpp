/*
 * Turns argv into one of the program's roads. With nothing beyond the program name, the default is
 * kept; a single non-option argument is taken as the slot to host headless. Help flags, unknown
 * options and extra arguments are sorted out before any slot text is used.
 */
#include "program/CommandLine.h"

#include <cstring>

CommandLine ParseCommandLine(int argc, const char* const* argv)
{
    CommandLine line;
    if (argc <= 1)
        return line;
    const char* first = argv[1];
    // A second argument is refused whatever the first: the program takes one at most.
    if (argc > 2) {
        // The argument reported is the second one, argv[2], so "veldran 5 6" is refused with "6".
        line.road = ProgramRoad::kRefused;
        line.argument = argv[2];
    } else if (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0) {
        line.road = ProgramRoad::kUsage;
    } else if (first[0] == '-') {
        // An option the program does not know (no slot starts with a sign).
        line.road = ProgramRoad::kRefused;
        line.argument = first;
    } else {
        // The slot text is passed on as it stands: "veldran 5" and "veldran abc" both reach this
        // line, and no digit or range check happens here.
        line.road = ProgramRoad::kHeadless;
        line.argument = first;
    }
    return line;
}

const char* UsageText()
{
    return "Usage: veldran [SLOT]\n"
           "\n"
           "  veldran         the operator program in a window; with VELDRAN_VIDEO=null it runs\n"
           "                  without a display and shows nothing\n"
           "  veldran SLOT    hosts the area of save slot SLOT (0 to 99) without a window until\n"
           "                  Ctrl+C or SIGTERM, which stop it with its save; a second signal at\n"
           "                  least a second later ends it at once\n"
           "  veldran --help  shows this text (also -h)\n"
           "\n"
           "Start it in its run folder, which holds data/, save/ and profile.ini. profile.ini is\n"
           "read from the [VELDRAN] section (PORT, LOBBY_HOST, LOBBY_PORT, LINK_KEY) and the\n"
           "[GENERAL] section (SAFE_MODE, VRAM_ONLY); keys outside their section are ignored.\n"
           "\n"
           "Exit status: 0 stopped with everything saved; 1 the start or the area session\n"
           "failed; 2 a wrong command line; 3 stopped, but a save failed (the log names the\n"
           "file); 128+N ended at once by a second signal N.\n";
}
