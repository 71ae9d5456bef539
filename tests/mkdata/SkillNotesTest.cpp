// The weapon skills' effect model: an animation for every name the skill table uses, with the hold,
// the hits the record counts and the SP losses, and a description the model writer accepts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

#include "SkillNotes.h"
#include "game/records/GameRecords.h"
#include "qms/Qms.h"

namespace {

TEST(SkillNotesTest, EveryWeaponSkillAnimationCarriesItsNotes)
{
    const std::string description = SkillNoteModelDescription();
    // Types of the 0x8005 events per animation, in frame order.
    std::map<std::string, std::vector<int>> notes;
    std::istringstream lines(description);
    std::string line, current;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word, object, code;
        words >> word;
        if (word == "animation")
            words >> current;
        int type = 0;
        if (word == "event" && (words >> object >> code >> type) && code == "0x8005")
            notes[current].push_back(type);
    }
    int checked = 0;
    for (int32_t id = 6; id <= 149; ++id) {
        const SkillRecord* record = GetSkillRecord(id);
        if (record->animation == nullptr)
            continue;
        SCOPED_TRACE(id);
        auto found = notes.find(std::string("ANM_") + record->animation);
        ASSERT_NE(found, notes.end());
        const std::vector<int>& types = found->second;
        ASSERT_GE(types.size(), 4u);
        EXPECT_EQ(types.front(), 5);
        EXPECT_EQ(types.back(), 6);
        int hits = 0;
        for (int type : types)
            hits += type == 1 || type == 3;
        EXPECT_EQ(hits, std::max<int>(record->hits, 1));
        EXPECT_EQ(std::count(types.begin(), types.end(), 2), 1);
        EXPECT_EQ(std::count(types.begin(), types.end(), 4), 1);
        ++checked;
    }
    EXPECT_GT(checked, 0);

    std::vector<uint8_t> image;
    std::string error;
    std::string named = description;
    named.replace(named.find("$NAME"), 5, "xnote");
    EXPECT_TRUE(qms::WriteQms(named, image, error)) << error;
}

} // namespace
