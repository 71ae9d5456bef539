/*
 * Writes a text description to bytes with the qms writer and parses them from memory as a model
 * file. It also routes log lines into a capture while that capture lives, and multiplies a point
 * by a matrix in double precision.
 */
#include "SceneTestSupport.h"

#include <gtest/gtest.h>

#include "platform/Log.h"
#include "qms/Qms.h"

std::unique_ptr<CModelFile> LoadScene(const std::string& description)
{
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    std::string error;
    EXPECT_TRUE(qms::WriteQms(description, *bytes, error)) << error;
    auto file = std::make_unique<CModelFile>();
    file->Stream()->InitOverMemory(bytes->data(), bytes->size());
    file->Parse();
    // The bytes live as long as the test program, like a loader's buffers outlive its files.
    static std::vector<std::shared_ptr<std::vector<uint8_t>>> keep;
    keep.push_back(bytes);
    return file;
}

LogCapture::LogCapture()
{
    plat::SetLogSink([this](std::string_view line) { lines.emplace_back(line); });
}

LogCapture::~LogCapture() { plat::SetLogSink({}); }

DVec Apply(const plat::Mat4& m, DVec p)
{
    // Row-vector convention: the point's w is taken as 1, so row 3 holds the translation.
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}
