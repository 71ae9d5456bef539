#pragma once
// A world rectangle, an area mode controller and a client manager of the test's own, and recording
// notice sinks, installed for each test and removed after it.
#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

#include "area/AreaCtrl.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/units/Unit.h"
#include "game/units/UnitNotices.h"
#include "game/units/UnitWorld.h"

namespace units_test {

struct RecordedNotice {
    const char* what;
    CUnit* unit;
    // Compared by text: equal literals of two files need not share an address.
    bool operator==(const RecordedNotice& other) const
    {
        return std::string_view(what) == other.what && unit == other.unit;
    }
};

class RecordingNotices : public IUnitEntryNotices, public IUnitInfoNotices {
public:
    void QueueStaggerNotice(CUnit& unit) override { notices.push_back({ "stagger", &unit }); }
    void QueueStaggerRecovery(CUnit& unit) override { QueueStaggerNotice(unit); }
    void AddModifierNotice(CUnit& unit) override { notices.push_back({ "modifier", &unit }); }
    void AddStatusNotice(CUnit& unit) override { notices.push_back({ "status", &unit }); }
    void SendProfileNotice(CUnit& unit) override { notices.push_back({ "profile", &unit }); }
    void SendStatusNotice(CUnit& unit) override { notices.push_back({ "status-info", &unit }); }

    std::vector<RecordedNotice> notices;
};

// A handler that counts its calls through the unit's word0.
inline bool CountingHandler(CUnit& unit)
{
    ++unit.word0;
    return true;
}

class UnitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        modes = std::make_unique<CAreaModeCtrl>();
        clients = std::make_unique<CClientManager>();
        g_pAreaModeCtrl = modes.get();
        g_pClientManager = clients.get();
        modes->kind = 1; // a field: the status icon is chosen
        g_pUnitWorldRect = &rect;
    }
    void TearDown() override
    {
        g_pUnitWorldRect = nullptr;
        g_pUnitEntryNotices = nullptr;
        g_pUnitInfoNotices = nullptr;
        g_pAreaModeCtrl = nullptr;
        g_pClientManager = nullptr;
    }
    void InstallNotices()
    {
        g_pUnitEntryNotices = &notices;
        g_pUnitInfoNotices = &notices;
    }

    WorldRect rect { 0.0f, 0.0f, 48000.0f, 48000.0f };
    std::unique_ptr<CAreaModeCtrl> modes;
    std::unique_ptr<CClientManager> clients;
    RecordingNotices notices;
};

} // namespace units_test
