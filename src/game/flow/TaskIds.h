#pragma once
// The fixed ids of an open area's tasks: every task is found and killed by its id, so the ids are a
// contract between the code that makes a task and the code that kills it. 10015, 10017, 10019 and
// 10021 are killed by the stop but never made; no new task may take them.
#include <cstdint>

enum : uint16_t {
    kTaskIdServerSocket = 10000,
    kTaskIdPendingTimeout = 10004,
    kTaskIdLobbyLogin = 10005,
    kTaskIdLobbyKeepAlive = 10006,
    kTaskIdAreaMain = 10007,
    kTaskIdMother = 10008,
    kTaskIdGameCtrl = 10009,
    kTaskIdBoss = 10013,
    kTaskIdEntry = 10014,
    kTaskIdUnused15 = 10015,
    kTaskIdPlayer = 10016,
    kTaskIdUnused17 = 10017,
    kTaskIdViewer = 10018,
    kTaskIdUnused19 = 10019,
    kTaskIdSkill = 10020,
    kTaskIdUnused21 = 10021,
    kTaskIdBossEffect = 10022,
    kTaskIdShareReport = 10023,
    kTaskIdStopNotice = 10032,
};
