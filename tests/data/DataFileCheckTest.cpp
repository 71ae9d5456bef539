// The data-file check: a file is missing, changed or as shipped, and whatever stands in a data file's
// place that is not a regular file counts as changed, refused at once rather than read (a named
// pipe nobody writes would block the start); a file that stands there but cannot be opened is
// neither, and comes with the system's reason.
#include "data/DataFileTables.h"
#include "data/Md5.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

DataFileDigest DigestOf(const char* name, const std::string& contents)
{
    DataFileDigest entry { name, {} };
    CMd5::Compute(contents.data(), contents.size(), entry.digest);
    return entry;
}

TEST(DataFileCheck, WhatStandsInADataFilesPlaceDecidesItsFailure)
{
    TempDir dir;
    dir.Write("data/good.bin", "good");
    dir.Write("data/edited.bin", "edited!");
    ASSERT_EQ(mkfifo(dir.File("data/pipe.bin").c_str(), 0644), 0);
    std::filesystem::create_directories(dir.File("data/folder.bin"));
    // A link to itself cannot be opened even by the superuser, as a file without read permission
    // cannot by anyone else.
    std::filesystem::create_symlink("loop.bin", dir.File("data/loop.bin"));
    struct Row {
        const char* name;
        DataFileCheck expected;
        const char* reason; // for a file that cannot be opened
    };
    const Row rows[] = {
        { "good.bin", DataFileCheck::kOk, "" },
        { "absent.bin", DataFileCheck::kMissing, "" },
        { "edited.bin", DataFileCheck::kChanged, "" },
        { "pipe.bin", DataFileCheck::kChanged, "" },
        { "folder.bin", DataFileCheck::kChanged, "" },
        { "loop.bin", DataFileCheck::kUnreadable, "Too many levels of symbolic links" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The row's file after one that is as shipped; the edited one differs by its last byte.
        const char* shipped = row.expected == DataFileCheck::kOk ? "good" : "edited";
        const DataFileDigest table[] = { DigestOf("good.bin", "good"), DigestOf(row.name, shipped) };
        FileReadFailure failed;
        const DataFileCheck check = CheckDataFileDigests(dir.File("data"), table, 2, &failed);
        EXPECT_EQ(check, row.expected);
        EXPECT_EQ(failed.path, row.expected == DataFileCheck::kOk ? "" : dir.File("data/") + row.name);
        EXPECT_EQ(failed.reason, row.reason);
    }
}

} // namespace
