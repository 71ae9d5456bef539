/*
 * Builds each family handler's undefined-code log line and gives the base behaviour every family
 * inherits. The constructor joins the family name with a fixed suffix into a printf format whose
 * one `%d` takes the client id. Dispatch reads the leading 16-bit code and, having nothing to
 * dispatch it to, logs it as undefined. The macro defines the constructor and destructor of the
 * hub's own game-packet handler, which records itself in a process-wide pointer.
 */
#include "net/messages/FamilyHandler.h"

#include "net/link/Packet.h"
#include "net/messages/HubLog.h"
#include "net/messages/MessageFamilies.h"

namespace {

// "未定義受信。(cid=%d)" in code page 932.
constexpr const char* kUndefinedCodeSuffix = "\x96\xa2\x92\xe8\x8b\x60\x8e\xf3\x90\x4d\x81\x42(cid=%d)";

} // namespace

// A null name leaves m_undefinedLine empty, and LogUndefinedCode and LogsUndefinedCodes read that
// empty line as "drop undefined codes without a line".
CFamilyHandler::CFamilyHandler(uint16_t family, const char* name)
    : m_family(family)
{
    if (name)
        m_undefinedLine = std::string(name) + kUndefinedCodeSuffix;
}

void CFamilyHandler::Dispatch(CClientPacket& packet, uint16_t clientId)
{
    // The code is read and then discarded: the base has no operations, so every code ends in the
    // undefined-code line.
    int16_t code = 0;
    packet.BeginRead().ReadI16(code);
    packet.EndRead();
    LogUndefinedCode(clientId);
}

void CFamilyHandler::LogUndefinedCode(uint16_t clientId) const
{
    if (!m_undefinedLine.empty())
        HubLogPrintf(m_undefinedLine.c_str(), static_cast<int>(clientId));
}

// The destructor clears the pointer only while it still names this instance, so destroying an
// older handler after a newer one registered keeps the newer registration. The header defines a
// different macro of the same name and undefines it again.
#define VELDRAN_FAMILY_HANDLER(Class, Pointer, family, name)                                                  \
    Class* Pointer = nullptr;                                                                               \
    Class::Class()                                                                                          \
        : CFamilyHandler(family, name)                                                                      \
    {                                                                                                       \
        Pointer = this;                                                                                     \
    }                                                                                                       \
    Class::~Class()                                                                                         \
    {                                                                                                       \
        if (Pointer == this)                                                                                \
            Pointer = nullptr;                                                                              \
    }

VELDRAN_FAMILY_HANDLER(
    CClientPacketGameHandler, g_pClientPacketGameHandler, MSG_AD_CLIENT_PACKET_GAME, "MSG_AD_CLIENT_PACKET_GAME")
