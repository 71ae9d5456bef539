#pragma once
// The model data packs: built from data-src/models/manifest.txt with the model-file writer, plus the
// generated C++ that compiles their directories and the checked packs' digests into the program.
#include <cstdint>
#include <string>
#include <vector>

// Writes the 19 packs into `outDir` and the generated source to `generatedCpp`; false with `error`.
bool BuildModelPacks(const std::string& modelsDir, const std::string& outDir, const std::string& generatedCpp,
                     std::string& error);

// The name a model of pack entry `packName` ("XNOTE.QMS") stores in its header and is found by:
// "xnote". The program looks models up by that bare lower-case name, and the loader matches it,
// with ".QMS" added and upper-cased, against the request. Empty when the entry name does not end in
// a single ".QMS".
std::string StoredModelName(const std::string& packName);
// The file name a model image stores in its header; false when the image is too short to hold one.
bool ReadStoredModelName(const std::vector<uint8_t>& image, std::string& name);
