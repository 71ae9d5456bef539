/*
 * Checks the qms tools: every corpus description must survive writing, describing and rewriting
 * unchanged and must also parse. Malformed descriptions must make the writer fail with a message
 * naming the problem. A truncated file must make the describer fail while keeping the text it
 * managed to produce.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ModelTestSupport.h"
#include "qms/Qms.h"
#include "support/BuildPaths.h"

namespace {

std::string ReadText(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    // The extra parentheses keep the declaration from being read as a function.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The fuzz corpus is written from these descriptions (tools/qms/qmswrite, see corpus-src/README).
TEST(QmsTools, DescriptionsReadAndDescribeBackToTheSameBytes)
{
    // directory_iterator throws if the corpus directory does not exist.
    std::filesystem::path dir = std::filesystem::path(SourceDir()) / "tests/model/corpus-src";
    int files = 0;
    for (auto& item : std::filesystem::directory_iterator(dir)) {
        // Files without the .txt extension, such as a README, are skipped.
        if (item.path().extension() != ".txt")
            continue;
        ++files;
        SCOPED_TRACE(item.path().filename().string());
        // Bytes are described back to text and rewritten, and the rewrite must match the first
        // build byte for byte.
        std::vector<uint8_t> bytes = BuildQms(ReadText(item.path()));
        ASSERT_FALSE(bytes.empty());
        std::string text, error;
        ASSERT_TRUE(qms::DescribeQms(bytes.data(), bytes.size(), text, error)) << error;
        std::vector<uint8_t> again;
        ASSERT_TRUE(qms::WriteQms(text, again, error)) << error << "\n" << text;
        EXPECT_EQ(again, bytes) << text;
        EXPECT_EQ(ParseCode(bytes), 0);
    }
    // Guards against the test passing vacuously when few or no descriptions are found.
    EXPECT_GE(files, 6);
}

TEST(QmsTools, WriterRefusesWrongDescriptionsWithTheLine)
{
    struct Case {
        const char* desc;
        const char* says;
    };
    // Each case pairs a bad description with a substring its error must contain; the 30-character
    // case uses a 31-character name.
    const Case cases[] = {
        {"file A.QMS\nobject ROOT colour 3\nend\n", "line 2"},
        {"file A.QMS\nfrobnicate\nend\n", "unknown statement"},
        {"object ROOT\nend\n", "names no file"},
        {"file A.QMS\nobject ROOT\n", "no 'end'"},
        {"file A.QMS\nhitmesh H\ngroup 0\ntri 1 2 3\nendmesh\nend\n", "nine numbers"},
        {"file A.QMS\nanimation X frames 2\nframe 1\n", "without 'endanim'"},
        {"file A.QMS\nanimation X frames 2\nterminator\nendanim\nend\n", "'terminator' needs 1 values"},
        {"file A.QMS\nanimation X frames 2\nwobble 1\nendanim\nend\n", "unknown animation record 'wobble'"},
        {"file A.QMS\nobject ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE\nend\n", "30 characters"},
        {"file \"A.QMS\nend\n", "unterminated quote"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_FALSE(qms::WriteQms(c.desc, out, error)) << c.desc;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

TEST(QmsTools, DescriberStopsWhereAFileBreaks)
{
    std::vector<uint8_t> bytes = BuildQms("file A.QMS\nobject ROOT\npoint P 1 2 3\nend\n");
    // Cutting the last 20 bytes breaks the file partway through, after ROOT is already described.
    bytes.resize(bytes.size() - 20);
    std::string text, error;
    EXPECT_FALSE(qms::DescribeQms(bytes.data(), bytes.size(), text, error));
    EXPECT_NE(text.find("object ROOT"), std::string::npos);
    EXPECT_NE(error.find("0x00001300"), std::string::npos) << error;
}

} // namespace
