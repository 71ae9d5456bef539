#pragma once
// The handler objects of the message families, members of the message hub. Each reads the code of
// a message and hands it to the operation of that code; the base treats every code as undefined.
// Nine families log an undefined code, the others drop it silently.
#include <cstdint>
#include <string>

class CClientPacket;

class CFamilyHandler {
public:
    // `name` is the family's name in the undefined-code line; null for the families that drop an
    // undefined code without a line.
    CFamilyHandler(uint16_t family, const char* name);
    virtual ~CFamilyHandler() = default;
    CFamilyHandler(const CFamilyHandler&) = delete;
    CFamilyHandler& operator=(const CFamilyHandler&) = delete;

    uint16_t Family() const { return m_family; }
    bool LogsUndefinedCodes() const { return !m_undefinedLine.empty(); }

    // One message of the family from the client; a body shorter than the code throws.
    virtual void Dispatch(CClientPacket& packet, uint16_t clientId);
    // The family's per-frame step while the party sync point names it.
    virtual void PartyStep() { }
    // The party's vote on `code` ended: every member agreed and the server is not quiet (proceed),
    // or not (cancel).
    virtual void ProceedVote(int32_t code) { (void)code; }
    virtual void CancelVote(int32_t code) { (void)code; }

protected:
    void LogUndefinedCode(uint16_t clientId) const;

private:
    uint16_t m_family;
    std::string m_undefinedLine;
};

// The hub's own handler of the game-packet family, with the process-wide pointer its constructor
// sets: it answers only where the game hands the hub no handler of that family (the program's game
// always does, see IHubGame::GamePacketHandler), and logs every code as undefined.
#define VELDRAN_FAMILY_HANDLER(Class, Pointer)                                                               \
    class Class : public CFamilyHandler {                                                                   \
    public:                                                                                                 \
        Class();                                                                                            \
        ~Class() override;                                                                                  \
    };                                                                                                      \
    extern Class* Pointer;

VELDRAN_FAMILY_HANDLER(CClientPacketGameHandler, g_pClientPacketGameHandler)

#undef VELDRAN_FAMILY_HANDLER
