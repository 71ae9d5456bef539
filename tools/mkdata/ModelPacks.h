#pragma once
// The model data packs: built from data-src/models/manifest.txt with the model-file writer, plus the
// generated C++ that compiles their directories and the checked packs' digests into the program.
#include <string>

// Writes the 19 packs into `outDir` and the generated source to `generatedCpp`; false with `error`.
bool BuildModelPacks(const std::string& modelsDir, const std::string& outDir, const std::string& generatedCpp,
                     std::string& error);
