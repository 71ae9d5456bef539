// The reasons the area save and load paths give are held in code page 932, like every text of the
// program: converted once they read right, and `mkdata dump-save` shows them in UTF-8.
#include "data/CheckedFile.h"
#include "data/SystemSettings.h"
#include "data/TextTable.h"
#include "area/AreaData.h"
#include "area/SaveFiles.h"
#include "platform/Cp932.h"
#include "support/TempDir.h"
#include "RunMkdata.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include "support/BuildPaths.h"

namespace {


// A save folder and system settings of the test's own, with the build's text table.
class SaveFailureText : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(dir.File("save"));
        GetSystemSettings().Reset();
        GetSystemSettings().SetDirectory(dir.Path());
        ASSERT_EQ(texts.Load(std::string(BinaryDir()) + "/data/text.bin"), 1);
        MakeValidSlot();
    }
    void TearDown() override
    {
        SetSaveDirectory("save");
        GetSystemSettings().Reset();
        GetSystemSettings().SetDirectory("");
    }

    // A valid slot 1 with its visitor file, which a case then spoils, and the body of its AreaData
    // file with where its blocks start.
    void MakeValidSlot()
    {
        SetSaveDirectory(dir.File("save"));
        CAreaData area;
        area.Reset();
        area.MakeIdentifier();
        ASSERT_EQ(area.SaveAreaData(1), 1) << plat::ToUtf8(area.GetLoadFailure());
        ASSERT_EQ(GetSystemSettings().kifWritten, 1);
        plat::ByteWriter out, words, rankings;
        ASSERT_EQ(area.WriteAreaDataBody(out), 1);
        ASSERT_EQ(area.Words().Write(words), 1);
        ASSERT_EQ(area.Rankings().Write(rankings), 1);
        body = out.Bytes();
        wordsAt = body.size() - words.Bytes().size() - rankings.Bytes().size();
        rankingsAt = wordsAt + words.Bytes().size();
    }
    std::vector<uint8_t> Cut(size_t size) const
    {
        return std::vector<uint8_t>(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(size));
    }
    static void Rewrite(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        ASSERT_EQ(WriteCheckedFileAtomic(path, bytes), 1);
    }

    TempDir dir;
    CTextTable texts;
    std::vector<uint8_t> body; // header, word block, ranking block (no worlds)
    size_t wordsAt = 0; // the world count is the byte before it
    size_t rankingsAt = 0;
};

TEST_F(SaveFailureText, EveryReasonConvertsOnceFromCodePage932)
{
    struct Case {
        const char* what;
        std::function<void()> spoil;
        std::function<int32_t(CAreaData&)> run;
        const char* utf8;
    };
    const auto load = [](CAreaData& a) { return a.LoadAreaData(1); };
    const std::string data = GetAreaDataPath(1), kif = GetAreakifPath(1);
    const Case cases[] = {
        { "no file", [&] { std::filesystem::remove(data); }, load, "ファイルオープンに失敗しました。\n" },
        { "a changed byte",
            [&] {
                std::vector<uint8_t> bytes = ReadWholeFile(data);
                bytes[20] ^= 1;
                WriteWholeFile(data, bytes);
            },
            load, "ファイルが壊れています\n" },
        { "another file's identifier",
            [&] {
                Rewrite(data, { 'K', 'I', 'N', 'D' });
            },
            load, "識別子が不正です。\n" },
        { "no word block", [&] { Rewrite(data, Cut(wordsAt)); }, load,
            "ワードデータの読み込みに失敗しました。\n" },
        { "no ranking block", [&] { Rewrite(data, Cut(rankingsAt)); }, load,
            "ランキングデータの読み込みに失敗しました。\n" },
        { "a world that is not there",
            [&] {
                std::vector<uint8_t> bytes = body;
                bytes[wordsAt - 1] = 1;
                Rewrite(data, bytes);
            },
            load, "ワールドデータの読み込みに失敗しました。\n" },
        { "a changed byte of the visitor file",
            [&] {
                std::vector<uint8_t> bytes = ReadWholeFile(kif);
                bytes[20] ^= 1;
                WriteWholeFile(kif, bytes);
            },
            load, "来訪データファイルが壊れています。\n" },
        { "a visitor file of another kind",
            [&] {
                Rewrite(kif, { 'K', 'I', 'N', 'D' });
            },
            load, "来訪データファイルの識別子が不正です。\n" },
        { "a save folder that cannot be written",
            [&] {
                dir.Write("plain", "a file, not a folder");
                SetSaveDirectory(dir.File("plain/save"));
            },
            [](CAreaData& a) {
                a.Reset();
                return a.SaveAreaData(1);
            },
            "ファイルオープンに失敗しました。\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeValidSlot();
        c.spoil();
        CAreaData area;
        ASSERT_EQ(c.run(area), 0);
        const std::string& held = area.GetLoadFailure();
        EXPECT_EQ(plat::ToUtf8(held), c.utf8);
        // Held as the code page 932 bytes of the text itself, not as UTF-8 or converted twice.
        EXPECT_EQ(held, plat::FromUtf8(c.utf8));
    }
}

TEST_F(SaveFailureText, DumpSaveShowsTheReasonOfADamagedSaveInUtf8)
{
    Rewrite(GetAreaDataPath(1), Cut(rankingsAt));
    std::string out;
    EXPECT_EQ(RunMkdata("dump-save " + GetAreaDataPath(1), out), 1) << out;
    EXPECT_NE(out.find("ランキングデータの読み込みに失敗しました。"), std::string::npos) << out;
    EXPECT_EQ(out.find('?'), std::string::npos) << out;
}

} // namespace
