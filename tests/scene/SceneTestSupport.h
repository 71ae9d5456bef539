#pragma once
// Fixtures for the scene tests: model files written from text descriptions, read from memory, and
// the log lines written while a check runs.
#include <memory>
#include <string>
#include <vector>

#include "model/ModelFile.h"
#include "platform/Math3d.h"

// Reads a file written from a description; the file stays in the registry until the pointer goes.
std::unique_ptr<CModelFile> LoadScene(const std::string& description);

template <class T>
T* Find(CModelFile& f, const char* name)
{
    return dynamic_cast<T*>(f.FindObject(name));
}

// Collects the log lines written during its lifetime.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines;
};

// A row-vector point times a matrix, in double precision.
struct DVec {
    double x, y, z;
};
DVec Apply(const plat::Mat4& m, DVec p);
