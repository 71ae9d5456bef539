#pragma once
// A world described in full, one line per object, room and room object, so that an edit of any of
// them shows as a line of difference between two dumps. The dump-save command and the tests share it.
#include <string>

class CWorldData;

// Lines of the world, each starting with two spaces and ending with a line feed. Floats are written
// with nine significant digits, so they read back to the same value.
std::string DescribeWorld(const CWorldData& world);
