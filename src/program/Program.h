#pragma once
// The program's composition: every service, builder and link the program runs with is made and
// installed here, and removed again in the reverse order. main.cpp picks a road and runs it; the
// end-to-end tests make the same objects, so they run the program's own wiring.
#include "area/AreaCtrl.h"
#include "editor/EditorServices.h"
#include "game/flow/GameServices.h"
#include "net/messages/ProgramHubGame.h"
#include "net/messages/ProgramNetServices.h"
#include "ui/ProgramUiServices.h"

class IWindowSystem;

// What both roads host an area with: the loader services, the area builders, the record look-ups,
// the area controller, the game, the game as the message hub sees it, and the network.
class CProgramServices {
public:
    CProgramServices();
    // The area controller leaves its area while the game and the network still exist.
    ~CProgramServices();
    CProgramServices(const CProgramServices&) = delete;
    CProgramServices& operator=(const CProgramServices&) = delete;

private:
    // The loader services, the area builders and the record look-ups, installed before the rest is
    // made: the core cancels model loads through the loader, and the area code reads the records.
    struct EarlyInstalls {
        EarlyInstalls();
    };

    EarlyInstalls m_early;
    CAreaCtrl m_areaCtrl;
    CGameServices m_game;
    CProgramHubGame m_hubGame;
    CProgramNetServices m_network { m_hubGame };
};

// The operator road's own on top of them: the interface services, the area editor and its links, the
// texture cache maker, and the player info dialog's disconnect through the game's pending time-out.
class COperatorServices {
public:
    COperatorServices();
    ~COperatorServices();
    COperatorServices(const COperatorServices&) = delete;
    COperatorServices& operator=(const COperatorServices&) = delete;

private:
    CProgramUiServices m_ui;
    CEditorServices m_editor;
};

// The operator program on a window system: the application's start and its loop; the exit code.
int RunOperatorRoad(IWindowSystem& window);
// The headless host of one save slot (the command line's argument); the exit code.
int RunHeadlessRoad(const char* slotArgument);
