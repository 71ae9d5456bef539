/*
 * Parses a room description line by line. Everything after '#' is dropped and the rest is split on
 * whitespace; the first word and the exact word count choose the line kind, and any other line is
 * an error naming its line number. Parsed values fill `out`, whose set and size must both be given
 * by the end of the text. Section words map to numbers 1-13 through a fixed name table.
 */
#include "RoomDescription.h"

#include <cstdlib>
#include <sstream>

namespace {

// A section's number is its index here plus 1, so the order of this table fixes the numbers.
const char* const kSectionNames[13] = {"chest",   "portal",    "idol",    "fountain", "unused5", "unused6", "unused7",
                                       "unused8", "breakable", "object0", "object1",  "object2", "object3"};

bool ParseFloat(const std::string& word, float& out)
{
    char* end = nullptr;
    out = std::strtof(word.c_str(), &end);
    // The whole word must be a number: "1.5" passes, while "1.5x" and "" fail.
    return !word.empty() && end && *end == 0;
}

bool ParseRooms(const std::string& word, uint32_t& mask)
{
    mask = 0;
    std::stringstream ss(word);
    std::string part;
    // "start,goal" gives 2 | 4 = 6, while an empty part such as in "start,,goal" matches no name
    // and fails.
    while (std::getline(ss, part, ',')) {
        if (part == "all")
            mask |= kRoomPlain | kRoomStart | kRoomGoal | kRoomSpecial;
        else if (part == "plain")
            mask |= kRoomPlain;
        else if (part == "start")
            mask |= kRoomStart;
        else if (part == "goal")
            mask |= kRoomGoal;
        else if (part == "special")
            mask |= kRoomSpecial;
        else
            return false;
    }
    return mask != 0;
}

} // namespace

int32_t RoomSectionByName(const std::string& word)
{
    for (int32_t i = 0; i < 13; ++i)
        if (word == kSectionNames[i])
            return i + 1;
    return 0;
}

bool ParseRoomDescription(const std::string& text, RoomDescription& out, std::string& error)
{
    // Resets `out` so nothing from an earlier parse remains.
    out = RoomDescription{};
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (const size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;)
            w.push_back(s);
        if (w.empty())
            continue;
        // A known keyword with the wrong number of words falls through to the "unknown line"
        // error; a second "set" or "size" line replaces the first.
        if (w[0] == "set" && w.size() == 2) {
            out.set = w[1];
        } else if (w[0] == "size" && w.size() == 2) {
            if (w[1] == "small")
                out.sizeLetter = 's';
            else if (w[1] == "medium")
                out.sizeLetter = 'm';
            else if (w[1] == "large")
                out.sizeLetter = 'l';
            else
                return fail("size must be small, medium or large");
        } else if (w[0] == "wall" && w.size() == 2) {
            // atoi gives 0 for a word that is not a number, and the range check then rejects it.
            out.wall = std::atoi(w[1].c_str());
            if (out.wall < 1 || out.wall > 4)
                return fail("wall must be 1-4 cells");
        } else if (w[0] == "spot" && w.size() == 6) {
            RoomSpotDesc s{};
            s.section = RoomSectionByName(w[1]);
            if (!s.section)
                return fail("unknown section '" + w[1] + "'");
            if (!ParseFloat(w[2], s.x) || !ParseFloat(w[3], s.z) || !ParseFloat(w[4], s.angleDegrees))
                return fail("spot needs x, z and an angle in degrees");
            if (!ParseRooms(w[5], s.rooms))
                return fail("rooms must be a comma list of all, plain, start, goal, special");
            out.spots.push_back(s);
        } else if (w[0] == "variant" && w.size() == 8 && w[2] == "block") {
            RoomBlockDesc b{};
            b.variant = w[1];
            // Only the length is checked, not that both characters are digits.
            if (b.variant.size() != 2)
                return fail("a variant is the two digits after 'n'");
            if (!ParseFloat(w[3], b.x0) || !ParseFloat(w[4], b.z0) || !ParseFloat(w[5], b.x1) || !ParseFloat(w[6], b.z1))
                return fail("block needs x0 z0 x1 z1");
            // As with wall, "12x" reads as 12, while "abc" reads as 0 and is rejected.
            const int a = std::atoi(w[7].c_str());
            if (a < 1 || a > 255)
                return fail("block attribute must be 1-255");
            b.attribute = static_cast<uint8_t>(a);
            out.blocks.push_back(b);
        } else {
            return fail("unknown line '" + w[0] + "'");
        }
    }
    // After the last line, `lineNo` counts every line read, so this message names the last line.
    // `wall` may be left out and stays 1.
    if (out.set.empty() || !out.sizeLetter)
        return fail("a description names its set and size");
    return true;
}
