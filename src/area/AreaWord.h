#pragma once
// The three word lists of an area. A world is named and generated from one word of each list; each
// word carries world-setting overrides (255 keeps a setting, a size of 0 keeps the size).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "area/ByteStream.h"
#include "area/WorldSettings.h"

class CCheckedFile;

struct AreaWord {
    std::string text;          // code page 932
    int32_t id = 0;            // 0-899, unique over the three lists
    uint32_t sortValue = 0;    // the highest value is applied last when a world is made
    int32_t fieldType = kKeepValue;
    int32_t size = kKeepSize;
    int32_t subKind = kKeepValue;
    int32_t hills = kKeepValue;
    int32_t density = kKeepValue;
    int32_t level = kKeepValue;
    int32_t offset1 = kKeepValue;
    int32_t offset2 = kKeepValue;
    int32_t spawnClass = kKeepValue;

    // The override fields in the layout of a settings block (the first three words left 0).
    WorldSettings Attributes() const;
};

constexpr int32_t kWordIdCount = 900;
constexpr int32_t kBuiltInWordsPerList = 8;

class CAreaWordData {
public:
    CAreaWordData() = default;
    // The lists may share their words with another word set (AppendWords), so destruction frees
    // nothing: the owner calls Clear.
    virtual ~CAreaWordData() = default;
    CAreaWordData(const CAreaWordData&) = delete;
    CAreaWordData& operator=(const CAreaWordData&) = delete;

    void ResetToBuiltIn();
    void Clear();

    AreaWord* FindFirstWord(int32_t id, int32_t* index = nullptr) const { return FindIn(0, id, index); }
    AreaWord* FindSecondWord(int32_t id, int32_t* index = nullptr) const { return FindIn(1, id, index); }
    AreaWord* FindThirdWord(int32_t id, int32_t* index = nullptr) const { return FindIn(2, id, index); }
    AreaWord* FindFirstWordByText(std::string_view text) const { return FindTextIn(0, text); }
    AreaWord* FindSecondWordByText(std::string_view text) const { return FindTextIn(1, text); }
    AreaWord* FindThirdWordByText(std::string_view text) const { return FindTextIn(2, text); }

    void AddWord(int32_t list, AreaWord* word);
    void RemoveWord(int32_t list, AreaWord* word);
    void AppendWords(const CAreaWordData& other);
    bool IsIdUsed(int32_t id, int32_t* index = nullptr) const;
    // The lowest id 0-899 that no word uses, or -1 when all 900 are taken (a new word is refused).
    int32_t FindFreeWordId() const;
    // Writes the three words' texts joined; false, leaving `out` as it was, when one is missing.
    bool FormatWorldName(std::string& out, int32_t id1, int32_t id2, int32_t id3) const;

    int32_t Write(ByteWriter& out) const;
    // Appends the words of a word block to the lists as they stand; 0 when the block is cut short.
    int32_t Read(ByteReader& in);
    // The same block in a checked file, at its position.
    int32_t Write(CCheckedFile& file) const;
    int32_t Read(CCheckedFile& file);

    // Per word of lists 1, 2, 3: the text, then the id, sort value, field type, size, sub-kind,
    // hills, level and both offsets and the spawn class as 4-byte little-endian values. The density
    // is not fed.
    void FeedContentDigest(IDigestSink& sink) const;
    // The MD5 of the content feed alone, stored and compared to tell whether the words changed.
    void StampDigest();
    bool VerifyDigest() const;
    const uint8_t* WordDigest() const { return m_wordDigest; }

    const std::vector<AreaWord*>& List(int32_t list) const { return m_lists[list]; }

private:
    AreaWord* FindIn(int32_t list, int32_t id, int32_t* index) const;
    AreaWord* FindTextIn(int32_t list, std::string_view text) const;

    std::vector<AreaWord*> m_lists[3];
    uint8_t m_wordDigest[16] = {};
};

// True when the text is one of the 24 built-in word texts.
bool IsBuiltInWordText(std::string_view text);

// The built-in word `n` (0-7) of list 0-2, with its text.
AreaWord GetBuiltInWord(int32_t list, int32_t n);
