// The scripted player's world selection and its duties in the party's moves between town, field and
// dungeon.
#include <chrono>

#include "client/ScriptedGamePlayer.h"
#include "client/ScriptedPlayer.h"

namespace peers {

namespace {

using Clock = std::chrono::steady_clock;

// Returns the milliseconds left before the deadline, never less than 0.
int MsLeft(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

// Every step shares one deadline. A mark is taken before each send and handed to AwaitCode
// together with the code it waits for.
bool ScriptedGamePlayer::LoadWordLists(int timeoutMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t mark = Mark();
    if (!m_client.Send(kGameFamily, CodeBody(kWordCountRequest))
        || !AwaitCode(kGameAnswerFamily, kWordCounts, MsLeft(deadline), mark))
        return false;
    // The lists are emptied so that the size check below measures only this load.
    for (auto& list : m_words)
        list.clear();
    for (int8_t list = 0; list < 3; ++list) {
        // A list with no words needs no request.
        if (m_wordCounts[list] == 0)
            continue;
        mark = Mark();
        // The range covers the whole list; a count of 5 asks for 0 to 4.
        const int16_t last = static_cast<int16_t>(m_wordCounts[list] - 1);
        if (!m_client.Send(kGameFamily, EncodeWordListRequest(list, 0, last))
            || !AwaitCode(kGameAnswerFamily, kWordList, MsLeft(deadline), mark))
            return false;
    }
    // The load fails if any list ended with a different number of words than its count announced.
    for (int list = 0; list < 3; ++list)
        if (m_words[list].size() != m_wordCounts[list])
            return false;
    return true;
}

// Returns the id of the first word matching the text, or -1 for a list index outside 0–2 or text
// that is not found.
int32_t ScriptedGamePlayer::FindWord(int list, const std::string& text) const
{
    if (list < 0 || list >= 3)
        return -1;
    for (const PeerWord& word : m_words[list])
        if (word.text == text)
            return word.id;
    return -1;
}

// Runs open, query, choose and describe in that order, each waiting for its own answer. It fails
// on a non-zero open status or a world that does not exist.
bool ScriptedGamePlayer::ChooseWorld(const WorldWords& words, int timeoutMs)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t mark = Mark();
    if (!m_client.Send(kWorldFamily, CodeBody(kWdOpen)) || !AwaitCode(kWorldFamily, kWdOpenAnswer, MsLeft(deadline), mark)
        || m_worldOpenStatus != 0)
        return false;
    mark = Mark();
    if (!m_client.Send(kWorldFamily, EncodeWorldQuery(words))
        || !AwaitCode(kWorldFamily, kWdQueryAnswer, MsLeft(deadline), mark))
        return false;
    mark = Mark();
    if (!m_client.Send(kWorldFamily, EncodeWorldChoose(words)) || !AwaitCode(kWorldFamily, kWdChosen, MsLeft(deadline), mark)
        || !m_worldExists)
        return false;
    mark = Mark();
    return m_client.Send(kWorldFamily, CodeBody(kWdDescribe)) && AwaitCode(kWorldFamily, kWdChoose, MsLeft(deadline), mark);
}

bool ScriptedGamePlayer::GoToWorld()
{
    // The flag is set before sending, so the description that follows is taken as the start of the
    // field arrival.
    m_worldGoing = true;
    return m_client.Send(kWorldFamily, EncodeWorldGo());
}

void ScriptedGamePlayer::TakeWorld(int16_t code, const Bytes& body)
{
    bool ok = true;
    switch (code) {
    case kWdOpenAnswer: {
        uint8_t opener = 0;
        ok = DecodeWorldOpenAnswer(body, opener, m_worldOpenStatus);
        break;
    }
    case kWdChosen:
        ok = DecodeWorldChosen(body, m_worldExists, m_worldSettings);
        break;
    case kWdQueryAnswer: {
        uint8_t worldClass = 0, a = 0, b = 0;
        // The query answer is decoded only to check it; its values are dropped.
        ok = DecodeWorldQueryAnswer(body, worldClass, a, b);
        break;
    }
    case kWdClose:
        // The close body has to be exactly the 2-byte code.
        ok = body.size() == 2;
        m_worldCloses += ok ? 1 : 0;
        break;
    case kWdGo:
        // Another player took the party to the world: its description comes next.
        m_worldGoing = true;
        break;
    case kWdChoose:
        ok = DecodeWorldDescription(body, m_description);
        // The description of the world the party goes to: the field's arrival begins.
        if (ok && m_worldGoing) {
            m_worldGoing = false;
            if (answerSteps)
                SendFieldReady();
        }
        break;
    default:
        break;
    }
    if (!ok)
        ++m_badBodies;
}

// Every decoded message is kept before its duty, if any, is carried out.
void ScriptedGamePlayer::TakePartyMove(const Bytes& body)
{
    std::optional<PartyMoveMessage> message = DecodePartyMove(body);
    if (!message) {
        ++m_badBodies;
        return;
    }
    m_partyMoves.push_back(*message);
    switch (message->code) {
    case kPmFloorRowsAnswer:
        m_floorRows.insert(m_floorRows.end(), message->rows.begin(), message->rows.end());
        break;
    case kPmExitGo:
        // An exit go is answered with the ready message, which carries readyMode.
        if (answerSteps)
            m_client.Send(kPartyMoveFamily, EncodeReady(readyMode));
        break;
    case kPmLeaveAnswer:
        // Out of the dungeon into its field.
        if (answerSteps && message->accepted)
            SendFieldReady();
        break;
    case kPmAllReady:
        // The arrival may first pass through object entry, depending on enterObjects.
        if (answerSteps)
            Arrive(kPartyMoveFamily, EncodePartyMoveCode(kPmArrived));
        break;
    default:
        break;
    }
}

// The town family handles only its all-ready code and returns early, so its bodies are never
// counted as bad.
void ScriptedGamePlayer::TakeFieldTown(uint16_t family, int16_t code, const Bytes& body)
{
    bool ok = true;
    if (family == kTownFamily) {
        if (code == kTnAllReady && answerSteps)
            Arrive(kTownFamily, EncodeCode(kTnArrived));
        return;
    }
    switch (code) {
    case kFdAllReady:
        if (answerSteps)
            Arrive(kFieldFamily, EncodeCode(kFdArrived));
        break;
    case kFdLeaveAnswer: {
        uint8_t requester = 0;
        bool accepted = false;
        ok = DecodeFieldLeaveAnswer(body, requester, accepted);
        // An accepted field leave is answered with the town's ready message.
        if (ok && accepted && answerSteps)
            m_client.Send(kTownFamily, EncodeCode(kTnReady));
        break;
    }
    case kFdPlacementAnswer: {
        FieldPlacementRows rows;
        ok = DecodeFieldPlacementRows(body, rows);
        if (ok)
            m_placementRows.insert(m_placementRows.end(), rows.rows.begin(), rows.rows.end());
        break;
    }
    default:
        break;
    }
    if (!ok)
        ++m_badBodies;
}

} // namespace peers
