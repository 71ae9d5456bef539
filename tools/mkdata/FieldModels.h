#pragma once
// The terrain model files of the fields, generated from the field object definitions so that the
// names the program looks up and the names the files hold come from the same rows.
#include <string>

// The model description (with $NAME for its stored name) holding every object of the world type,
// with its clump, animation, hit mesh and optional nodes, and the two entry points; false with
// `error` when the table cannot be read or has no row of that type.
bool FieldModelDescription(const std::string& csvPath, int worldType, std::string& out, std::string& error);
