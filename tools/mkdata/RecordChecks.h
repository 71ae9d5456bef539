#pragma once
// Checks the pack's item and enemy lists, and the area's built-in enemy level tables, against the
// game records the program carries: every id a list holds must name a record, so a list and the
// tables cannot drift apart unnoticed.
#include <string>
#include <vector>

#include "data/PackArchive.h"

// False with "ENTRY: table T level L: ..." in `error` at the first id that names no record.
bool CheckListsAgainstRecords(const std::vector<PackSource>& entries, std::string& error);
