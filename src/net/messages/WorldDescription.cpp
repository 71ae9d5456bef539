// The world description (308): what the clients show of a world made from three area words.
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/services/EditorServices.h"
#include "area/AreaCtrl.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "area/AreaWord.h"
#include "data/NGWordList.h"
#include "game/flow/AreaMainTask.h"
#include "net/link/ByteStream.h"
#include "net/messages/WorldFamily.h"

namespace {

constexpr size_t kMaxWordText = 127;
constexpr int32_t kRecordValues = 21;

const CAreaWordData* Words()
{
    if (g_pTaskAreaMain)
        return &g_pTaskAreaMain->words;
    CAreaData* area = GetAreaStore()->GetArea();
    return area ? &area->Words() : nullptr;
}

const AreaWord* FindWord(int32_t list, int32_t id)
{
    const CAreaWordData* words = Words();
    if (!words)
        return nullptr;
    switch (list) {
    case 0:
        return words->FindFirstWord(id);
    case 1:
        return words->FindSecondWord(id);
    default:
        return words->FindThirdWord(id);
    }
}

// "%04x" of the word's number, then its text: a built-in word's as it is, any other masked by the
// NG-word list.
std::string WordDisplayText(int32_t id, const std::string& wordText)
{
    char number[8];
    std::snprintf(number, sizeof number, "%04x", static_cast<unsigned>(id) & 0xFFFFu);
    std::string text = IsBuiltInWordText(wordText) ? wordText : GetNGWordList().Mask(wordText.c_str());
    std::string out = number + text;
    if (out.size() > kMaxWordText)
        out.resize(kMaxWordText);
    return out;
}

// The world's 21-value record, or the default one built from the hosted area and its definition.
void WorldRecord(int32_t id1, int32_t id2, int32_t id3, int32_t (&record)[kRecordValues])
{
    std::fill(std::begin(record), std::end(record), 0);
    const AreaDefinition* found = g_pAreaCtrl ? g_pAreaCtrl->GetAreaDefinitionForWorld(id1, id2, id3) : nullptr;
    if (found) {
        std::copy(std::begin(found->word), std::end(found->word), record);
        return;
    }
    AreaDefinition current = g_pAreaCtrl ? g_pAreaCtrl->GetDefinitionCopy() : AreaDefinition {};
    CAreaData* area = GetAreaStore()->GetArea();
    record[4] = area ? static_cast<int32_t>(area->homeTown) : 0;
    record[5] = 255;
    record[6] = current.word[9];
    record[7] = current.word[10];
    record[9] = 2;
    record[10] = current.word[3];
    record[11] = current.word[5];
}

// The kind, the ids, value 0, the three word texts (empty for a missing word), values 4-20, then
// the area controller's world class byte and stage byte.
void WriteDescription(CNetOutStream& out, const int32_t (&ids)[3], const int32_t (&record)[kRecordValues],
                      const std::string (&texts)[3])
{
    out.WriteI16(kWorldKindWords).WriteI32(ids[0]).WriteI32(ids[1]).WriteI32(ids[2]);
    out.WriteU32(static_cast<uint32_t>(record[0]));
    for (const std::string& text : texts) {
        out.WriteI8(static_cast<int8_t>(text.size()));
        for (char c : text)
            out.WriteI8(static_cast<int8_t>(c));
    }
    for (int32_t i = 4; i < kRecordValues; ++i)
        out.WriteU32(static_cast<uint32_t>(record[i]));
    uint8_t worldClass = g_pAreaCtrl ? g_pAreaCtrl->worldClassByte : 0;
    int32_t stage = g_pAreaCtrl ? g_pAreaCtrl->GetDefinitionCopy().word[8] : 0;
    out.WriteI8(static_cast<int8_t>(worldClass)).WriteI8(static_cast<int8_t>(stage & 0xFF));
}

} // namespace

void WriteWorldDescription(CNetOutStream& out, int32_t id1, int32_t id2, int32_t id3)
{
    int32_t record[kRecordValues];
    WorldRecord(id1, id2, id3, record);
    const int32_t ids[3] = { id1, id2, id3 };
    std::string texts[3];
    for (int32_t list = 0; list < 3; ++list)
        if (const AreaWord* word = FindWord(list, ids[list]))
            texts[list] = WordDisplayText(word->id, word->text);
    WriteDescription(out, ids, record, texts);
}

void WriteEditedWorldDescription(CNetOutStream& out, const EditedWorldView& world)
{
    int32_t record[kRecordValues];
    std::copy(std::begin(world.record), std::end(world.record), record);
    // The edited world is described as the generated world it becomes.
    record[0] = 19;
    std::string texts[3];
    for (int32_t i = 0; i < 3; ++i)
        if (world.words[i].exists)
            texts[i] = WordDisplayText(world.words[i].number, world.words[i].text);
    WriteDescription(out, world.wordIds, record, texts);
}
