/*
 * Builds model files in memory from text descriptions with the qms writer and reads them back
 * through CModelFile. BuildQms reports a writer failure as a non-fatal test failure and still
 * returns whatever bytes came out. LoadQms lets parse exceptions escape to the test, while
 * ParseCode turns a thrown int into its return value.
 */
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include "qms/Qms.h"

std::vector<uint8_t> BuildQms(const std::string& description)
{
    std::vector<uint8_t> bytes;
    std::string error;
    bool ok = qms::WriteQms(description, bytes, error);
    EXPECT_TRUE(ok) << error;
    return bytes;
}

std::unique_ptr<CModelFile> LoadQms(const std::vector<uint8_t>& bytes)
{
    auto file = std::make_unique<CModelFile>();
    file->Stream()->InitOverMemory(bytes.data(), bytes.size());
    file->Parse();
    return file;
}

std::unique_ptr<CModelFile> LoadQmsText(const std::string& description) { return LoadQms(BuildQms(description)); }

int ParseCode(const std::vector<uint8_t>& bytes)
{
    CModelFile file;
    file.Stream()->InitOverMemory(bytes.data(), bytes.size());
    // Only int exceptions are caught here; any other exception type still propagates to the test.
    try {
        file.Parse();
    } catch (int code) {
        return code;
    }
    return 0;
}
