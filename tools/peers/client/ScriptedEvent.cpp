// The scripted player's record of the event family.
#include "client/ScriptedGamePlayer.h"

namespace peers {

// A body that does not decode is counted as bad rather than stored.
void ScriptedGamePlayer::TakeEvent(const Bytes& body)
{
    if (auto message = DecodeEvent(body))
        m_events.push_back(std::move(*message));
    else
        ++m_badBodies;
}

// Collects the line lists of notice events only, in the order they arrived.
std::vector<std::vector<std::string>> ScriptedGamePlayer::Notices() const
{
    std::vector<std::vector<std::string>> notices;
    for (const EventMessage& m : m_events)
        if (m.code == kEvNotice)
            notices.push_back(m.lines);
    return notices;
}

} // namespace peers
