/*
 * Tests the INI-style profile reader. GetProfileInt and GetProfileString look up a key inside a
 * section, matching names in any case, and return the caller's default only when the file, the
 * section or the key is absent. ParseProfileInt is the number rule, and its result is read as
 * unsigned 32 bits, so negative values wrap. ProfileRefusal names why an existing profile cannot
 * be read, while a missing one is not refused.
 */
#include "support/TempDir.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sys/stat.h>

TEST(Profile, ReaderRules)
{
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    // The file uses CRLF line ends and holds a comment line, a key before any section, a repeated
    // key and a second section with the same key name, so that each rule below has a line to meet.
    const std::string path = dir.Write("profile.ini", "; settings\r\n"
                                                      "Stray = 3\r\n"
                                                      "[Veldran]\r\n"
                                                      "Width = 20000 ;c\r\n"
                                                      "Empty =\r\n"
                                                      "Negative = -1\r\n"
                                                      "Plus=+42\r\n"
                                                      "Junk =   7x\r\n"
                                                      "Words = none\r\n"
                                                      "Dup = 1\r\n"
                                                      "Dup = 2\r\n"
                                                      "Name = \" quoted \"\r\n"
                                                      "[Other]\r\n"
                                                      "Width = 5\r\n");
    // This file is never written, so it stands for a missing profile.
    const std::string missing = dir / "absent.ini";
    const struct {
        const char* section;
        const char* key;
        int32_t defaultValue;
        // Bound to path or missing, which both live until the end of the test.
        const std::string& file;
        // Unsigned, so a negative result is compared by its bits: a default of -3 comes back as
        // 0xFFFFFFFD.
        uint32_t expected;
    } cases[] = {
        {"Veldran", "Width", 1, missing, 1},      // missing file
        {"Nowhere", "Width", 2, path, 2},         // missing section
        {"Veldran", "Height", -3, path, 0xFFFFFFFDu}, // missing key, negative default
        {"Veldran", "Width", 0, path, 20000},     // trailing comment ignored
        {"VELDRAN", "wIDTH", 0, path, 20000},     // names without case
        {"Veldran", "Empty", 9, path, 0},         // present but empty is 0, not the default
        {"Veldran", "Negative", 0, path, 0xFFFFFFFFu},
        {"Veldran", "Plus", 0, path, 42},
        {"Veldran", "Junk", 0, path, 7},
        {"Veldran", "Words", 9, path, 0},
        {"Veldran", "Dup", 0, path, 1},           // the first key wins
        {"Other", "Width", 0, path, 5},           // sections kept apart
        {"Veldran", "Stray", 4, path, 4},         // keys before any section belong to none
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::GetProfileInt(c.section, c.key, c.defaultValue, c.file), c.expected)
            << "[" << c.section << "] " << c.key;

    // Callers narrow to 16 bits: -1 becomes 65535.
    EXPECT_EQ(static_cast<uint16_t>(plat::GetProfileInt("Veldran", "Negative", 0, path)), 65535);

    // Quotes around a value are stripped while the spaces inside them are kept, and section and
    // key again match in any case.
    EXPECT_EQ(plat::GetProfileString("veldran", "name", "d", path), " quoted ");
    EXPECT_EQ(plat::GetProfileString("Veldran", "Words", "d", path), "none");
    // The default string comes back both for a missing key and for a missing file.
    EXPECT_EQ(plat::GetProfileString("Veldran", "Missing", "d", path), "d");
    EXPECT_EQ(plat::GetProfileString("Veldran", "Width", "d", missing), "d");
}

TEST(Profile, IntegerRule)
{
    // Leading blanks are skipped and digits are read up to the first non-digit. A sign with no
    // digits gives 0. For example, a tab, then -5, then a comment gives -5, which is 0xFFFFFFFB,
    // and -2147483648 keeps only its top bit.
    const struct {
        const char* text;
        uint32_t expected;
    } cases[] = {
        {"", 0},          {"  12abc", 12},          {"abc", 0},           {"-", 0},
        {"+", 0},         {"-0", 0},                {"4294967295", 0xFFFFFFFFu},
        {"-2147483648", 0x80000000u},               {"\t-5 ;x", 0xFFFFFFFBu}, {"1 2", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::ParseProfileInt(c.text), c.expected) << "'" << c.text << "'";
}

// A profile that stands there but cannot be read is named with the reason, and reading it never
// waits: a named pipe nobody writes is not opened. A missing one gives the defaults quietly.
TEST(Profile, AProfileThatIsNotARegularFileIsRefusedWithoutWaiting)
{
    TempDir dir;
    // A named pipe with a profile's name; nothing ever writes to it.
    const std::string pipe = dir / "pipe.ini";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    std::filesystem::create_directories(dir / "folder.ini");
    // The section and key are written in upper case and read back below through the same names.
    const std::string good = dir.Write("good.ini", "[VELDRAN]\nPORT=20001\n");
    // An empty refusal means the profile was read or is absent. Every profile that is not read
    // gives the default d for the port.
    const struct {
        std::string path;
        const char* refusal;
        const char* port;
    } cases[] = {
        { good, "", "20001" },
        { dir / "absent.ini", "", "d" },
        { pipe, "a named pipe, not a regular file", "d" },
        { dir / "folder.ini", "a folder, not a regular file", "d" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The refusal is checked before the read, and the read itself must still return at once
        // with the default.
        EXPECT_EQ(plat::ProfileRefusal(c.path), c.refusal);
        EXPECT_EQ(plat::GetProfileString("VELDRAN", "PORT", "d", c.path), c.port);
    }
}
