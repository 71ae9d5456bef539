#pragma once
// Fixtures for the model tests: model files built from text descriptions and read from memory.
#include <memory>
#include <string>
#include <vector>

#include "model/ModelFile.h"

std::vector<uint8_t> BuildQms(const std::string& description);

// Reads a built file; the file stays in the registry until the pointer goes.
std::unique_ptr<CModelFile> LoadQms(const std::vector<uint8_t>& bytes);
std::unique_ptr<CModelFile> LoadQmsText(const std::string& description);

// The int code a parse throws (0 when it succeeds).
int ParseCode(const std::vector<uint8_t>& bytes);

template <class T>
T* FindAs(CModelFile& f, const char* name)
{
    return static_cast<T*>(f.FindObject(name));
}
