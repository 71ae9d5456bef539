#pragma once
// The server-side object of the viewer client (the Browser): a player task of its own (id 10018)
// that keeps the viewer's location and the one before it, resolves where an exit under the viewer
// leads in the dungeons of the area being edited, mirrors the viewer's position into the spare
// fourth client slot, shows the text attached to the place the viewer arrives at, and queues the
// notices the browser families replay to the viewer once it is back in the game.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "game/flow/EntryBatches.h"
#include "game/players/Player.h"

// A notice held for the viewer until it can be told: its code, the key that decides which older
// notices it replaces, and its body as it goes on the wire after the code.
class CBrowserNotice {
public:
    CBrowserNotice(int32_t code, int32_t key, std::vector<uint8_t> body = {})
        : code(code)
        , key(key)
        , body(std::move(body))
    {
    }
    virtual ~CBrowserNotice() = default;

    int32_t code;
    int32_t key;
    std::vector<uint8_t> body;
};

// A text shown when the viewer arrives at a location: word 1 holds kind and sub, word 2 floor and
// room (each pair as two i16, the first in the low half).
struct KeyedText {
    int32_t locationWord1 = 0;
    int32_t locationWord2 = 0;
    std::string text;
    int32_t value = -1;
    uint8_t mark = 255;
};

// A location: area kind (0 town, 1 field, 2 dungeon), sub (town, field or dungeon number), floor
// and room.
struct ViewerLocation {
    int16_t kind = -1;
    int16_t sub = -1;
    int16_t floor = -1;
    int16_t room = -1;
};

class CViewPlayer : public CPlayer {
public:
    static constexpr int32_t kNoticeStatus = 388;
    static constexpr int32_t kNoticePause = 389;

    CViewPlayer(uint16_t slot, uint32_t address);
    ~CViewPlayer() override;

    void OnCreate() override;
    // The client manager forgets the viewer, a watching session ends, and the network closes its
    // connection.
    void OnDelete() override;

    // Once per game frame: the position mirror into the fourth client slot, then the viewer text.
    void ViewerStep();
    void UpdateViewerText();

    void AddKeyedText(int32_t locationWord1, int32_t locationWord2, const char* text);
    void ClearKeyedTexts() { keyedTexts.clear(); }
    // 388 replaces a queued 388 of its key, 389 a queued 388 or 389 of its key; then appended.
    void QueueNotice(std::unique_ptr<CBrowserNotice> notice);
    void ClearNotices() { notices.clear(); }
    // An actor that went, or a symbol touched, while the viewer only watched: told to it by kind
    // bits and id byte once it is in the game.
    void QueueActorNotice(uint32_t kindBits, uint8_t id)
    {
        actorNotices.push_back({ static_cast<int32_t>(kindBits), id, 0 });
    }

    // Each word moves to its previous word, then takes the argument when it is -1 or more.
    void SetLocation(int16_t kind, int16_t sub, int16_t floor, int16_t room);
    void SetLocation(const ViewerLocation& to) { SetLocation(to.kind, to.sub, to.floor, to.room); }
    void SetLocationByKind(int16_t kind, int16_t town, int16_t field, int16_t dungeon, int16_t floor, int16_t room);
    bool IsAtLocation(int32_t kind, int32_t town, int32_t field, int32_t dungeon) const;
    bool SameDungeonAsBefore();
    bool SameFloorAsBefore();

    // Where the exit under the position (ground x, ground z) leads in the edited area; `out` is
    // preset by the caller and kept where no exit applies. Reads the editor's area under the
    // interface lock.
    bool LocateInDungeon(const float* position, ViewerLocation& out);
    // The viewer used an exit: frozen until the area change completes, its location and the area
    // status follow the exit, and the interface is told the new target.
    void RefreshLocation(const float* position);

    ViewerLocation Location() const { return { locKind, locSub, locFloor, locRoom }; }
    ViewerLocation Previous() const { return { prevKind, prevSub, prevFloor, prevRoom }; }
    // The location as the two words of a keyed text.
    int32_t LocationWord1() const;
    int32_t LocationWord2() const;

    int16_t locKind = 0;
    int16_t locSub = 0;
    int16_t locFloor = 0;
    int16_t locRoom = 0;
    int16_t prevKind = -1;
    int16_t prevSub = -1;
    int16_t prevFloor = -1;
    int16_t prevRoom = -1;
    std::string viewerText;
    std::list<std::unique_ptr<CBrowserNotice>> notices;
    std::vector<EntryRemovalNotice> actorNotices;
    std::vector<KeyedText> keyedTexts;
    int32_t createWord = 0;
    uint8_t viewerFlags = 0; // bit 0: no server name when the viewer connected
    int32_t playState = 0; // 2: in the game
    uint8_t viewerMarks = 0;
    // Set while the viewer's position is valid to mirror into the client slot.
    bool readyBit = false;
};

// Makes the frozen viewer task for the client key on the fourth client slot and appends it to the
// game task list; null without a game task list.
CViewPlayer* CreateViewPlayerTask(uint16_t slot, uint16_t key);
