/*
 * Sets up and tears down each controller test. SetUp empties the area store, points the global
 * game and builder hooks at this fixture's fake game and recording builders, creates a new
 * CAreaCtrl and empties the loader's load list. TearDown destroys the controller before anything
 * else and then checks that the builders saw every built object destroyed. The helpers fill the
 * hosted area's word lists and read back the load list.
 */
#pragma once
// A controller with the recording doubles installed over a fresh hosted area.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AreaCtrlDoubles.h"
#include "loader/LoadList.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "area/AreaWord.h"

namespace areactl_test {

// Only id, sort value and text are set; every other AreaWord field keeps its default.
inline AreaWord MakeWord(int32_t id, uint32_t sort, const std::string& text)
{
    AreaWord w;
    w.id = id;
    w.sortValue = sort;
    w.text = text;
    return w;
}

class AreaCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Areas left by an earlier test are released before the store is reset, so each test
        // starts with one fresh hosted area.
        GetAreaStore()->ReleaseAreas();
        GetAreaStore()->Reset();
        g_pAreaGameServices = &game;
        g_pAreaBuilders = &builders;
        ctrl = std::make_unique<CAreaCtrl>();
        ResetLoadList();
    }
    void TearDown() override
    {
        // The controller must be destroyed before the leak check, because the objects it built are
        // only freed when it goes.
        ctrl.reset();
        EXPECT_TRUE(builders.lives.alive.empty()) << "the controller left built objects behind";
        g_pAreaGameServices = nullptr;
        g_pAreaBuilders = nullptr;
        GetAreaStore()->ReleaseAreas();
        ResetLoadList();
    }

    CAreaData& Area() { return *GetAreaStore()->GetArea(); }

    // Replaces the hosted area's words by these (list 0, 1, 2).
    void SetWords(std::vector<std::pair<int32_t, AreaWord>> words)
    {
        Area().Words().Clear();
        for (auto& [list, w] : words)
            Area().Words().AddWord(list, new AreaWord(w));
    }

    // Words 1, 2, 3 of which the first sets the field type.
    void UseFieldType(int32_t type)
    {
        AreaWord first = MakeWord(1, 1, "a");
        first.fieldType = type;
        SetWords({{0, first}, {1, MakeWord(2, 2, "b")}, {2, MakeWord(3, 3, "c")}});
    }

    // The load list as "type:NAME" entries.
    static std::vector<std::string> Queued()
    {
        std::vector<std::string> out;
        const LoaderTables& t = GetLoaderTables();
        // Only the first loadCount entries are read; slots past that count may hold stale entries.
        for (uint32_t i = 0; i < t.loadCount; ++i)
            out.push_back(std::to_string(t.load[i].type) + ":" + t.load[i].name);
        return out;
    }

    FakeGame game;
    RecordingBuilders builders;
    std::unique_ptr<CAreaCtrl> ctrl;
};

} // namespace areactl_test
