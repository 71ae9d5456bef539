/*
 * Decodes lobby message bodies field by field and accepts one only when every field fit and no
 * byte is left, so a body that is short or too long fails.
 */
#include "lobby/LobbyCodec.h"

namespace peers {

bool DecodeAreaStatus(const Bytes& body, LobbyAreaStatus& status)
{
    WireReader r(body);
    status.lobbyId = r.U16();
    status.serverName = r.Text();
    status.areaName = r.Text();
    status.averageLevel = r.U16();
    status.kind = r.U16();
    status.flags = r.U8();
    status.identifier[0] = r.U32();
    status.identifier[1] = r.U32();
    return r.ok() && r.Left() == 0;
}

bool DecodeClientCount(const Bytes& body, uint16_t& count)
{
    WireReader r(body);
    // Skips the lobby's id for the host.
    r.U16();
    count = r.U16();
    return r.ok() && r.Left() == 0;
}

bool DecodeServerName(const Bytes& body, std::string& name)
{
    WireReader r(body);
    name = r.Text();
    return r.ok() && r.Left() == 0;
}

} // namespace peers
