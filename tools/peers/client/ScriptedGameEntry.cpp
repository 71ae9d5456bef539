// The scripted player's entry into an area's objects, and what it keeps of the per-frame object,
// enemy and info messages.
#include <algorithm>
#include <cstring>

#include "client/KeepDecoded.h"
#include "client/ScriptedGamePlayer.h"
#include "client/ScriptedPlayer.h"

namespace peers {

namespace {

// Used as the mask tested against a unit's kind to recognise the player itself, and as the kind
// sent in its own status answer.
constexpr uint32_t kPlayerKinds = 0x07;
constexpr float kNormalSpeedFactor = 1.2f;
constexpr size_t kSpeedFactorAt = 32;

template <typename T>
void Append(std::vector<T>& to, const std::vector<T>& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

} // namespace

// Gives a zero-filled status block with only the speed factor set.
Bytes ScriptedGamePlayer::DefaultStatus()
{
    Bytes status(kInfoStatusBytes, 0);
    uint32_t bits = 0;
    // memcpy copies the float's bits without breaking type rules.
    std::memcpy(&bits, &kNormalSpeedFactor, sizeof bits);
    // The factor goes in low byte first at bytes 32 to 35. For example, 1.2f has bits 0x3F99999A,
    // written as 9A 99 99 3F.
    for (size_t i = 0; i < 4; ++i)
        status[kSpeedFactorAt + i] = static_cast<uint8_t>(bits >> (8 * i));
    return status;
}

// Without enterObjects the arrival goes out at once. Otherwise its family and body are held, and
// the entry sequence starts with the counts request. The arrival itself is sent only when the
// magic circles have been answered.
void ScriptedGamePlayer::Arrive(uint16_t family, const Bytes& arrival)
{
    if (!enterObjects) {
        m_client.Send(family, arrival);
        return;
    }
    m_arrivalFamily = family;
    m_arrival = arrival;
    m_entryObjects.clear();
    m_entryStage = EntryStage::kCounts;
    SendEntryObject(EncodeEntryCode(kEoEntryRequest));
}

// Asks for objects in ranges of at most entryChunk. For example, 10 objects with a chunk of 4
// gives requests for 0–3, 4–7 and 8–9, then the enemy types. With no objects or a chunk of 0, the
// sequence goes straight to the types.
void ScriptedGamePlayer::AskNextObjects()
{
    if (m_nextObject < m_entryCounts.objects && entryChunk > 0) {
        const int16_t last = static_cast<int16_t>(std::min<int>(m_nextObject + entryChunk, m_entryCounts.objects) - 1);
        SendEntryObject(EncodeObjectRange(kEoEntryObjectsRequest, m_nextObject, last));
        m_nextObject = static_cast<int16_t>(last + 1);
        m_entryStage = EntryStage::kObjects;
        return;
    }
    m_entryStage = EntryStage::kTypes;
    SendEntryObject(EncodeEntryCode(kEoEnemyTypeRequest));
}

// The handshake's answers, each taken only at its stage; false for a malformed body.
bool ScriptedGamePlayer::TakeEntryStep(int16_t code, const Bytes& body)
{
    switch (code) {
    case kEoEntryCounts:
        // Counts are stored at any stage, but only the counts stage starts the object requests.
        if (!DecodeEntryCounts(body, kEoEntryCounts, m_entryCounts))
            return false;
        if (m_entryStage == EntryStage::kCounts) {
            m_nextObject = 0;
            AskNextObjects();
        }
        return true;
    case kEoEntryObjects: {
        std::vector<EntryObject> objects;
        if (!DecodeEntryObjects(body, kEoEntryObjects, objects))
            return false;
        // Objects are appended at any stage; the next range is asked for only while the objects
        // stage is active.
        Append(m_entryObjects, objects);
        if (m_entryStage == EntryStage::kObjects)
            AskNextObjects();
        return true;
    }
    case kEoEnemyTypes:
        if (!DecodeEnemyTypes(body, m_enemyTypes))
            return false;
        if (m_entryStage == EntryStage::kTypes) {
            // The stages run in this order: counts, objects, types, circles, idle. Each answer
            // moves the sequence on only from its own stage.
            m_entryStage = EntryStage::kCircles;
            SendEntryObject(EncodeEntryCode(kEoMagicCircleRequest));
        }
        return true;
    case kEoMagicCircles:
        if (!DecodeMagicCircles(body, m_magicCircles))
            return false;
        if (m_entryStage == EntryStage::kCircles) {
            m_entryStage = EntryStage::kIdle;
            // The circles answer ends the entry. It is counted, the arrival code is sent on the
            // entry-object family, and then the held arrival is sent on its own family.
            ++m_entriesDone;
            SendEntryObject(EncodeEntryCode(kEoArrival));
            m_client.Send(m_arrivalFamily, m_arrival);
        }
        return true;
    default:
        // Codes that are not handshake steps are accepted without any effect.
        return true;
    }
}

// Handshake answers go through TakeEntryStep, and the per-frame messages are appended to their
// lists. Any body that fails its check is counted as bad.
void ScriptedGamePlayer::TakeEntryObject(int16_t code, const Bytes& body)
{
    bool ok = true;
    switch (code) {
    case kEoEntryCounts:
    case kEoEntryObjects:
    case kEoEnemyTypes:
    case kEoMagicCircles:
        ok = TakeEntryStep(code, body);
        break;
    case kEoObjectRecords: {
        std::vector<ObjectRecord> records;
        ok = DecodeObjectRecords(body, records);
        Append(m_objectRecords, records);
        break;
    }
    case kEoObjectStates: {
        std::vector<EntryObject> states;
        ok = DecodeEntryObjects(body, kEoObjectStates, states);
        Append(m_objectStates, states);
        break;
    }
    case kEoKeyValues: {
        std::vector<KeyValue> values;
        ok = DecodeKeyValues(body, values);
        Append(m_keyValues, values);
        break;
    }
    case kEoTouch:
        ok = KeepDecoded(m_touches, DecodeTouchResult, body);
        break;
    case kEoObjectGone:
        ok = KeepDecoded(m_goneObjects, DecodeObjectGone, body);
        break;
    case kEoConvert: {
        uint8_t mode = 0;
        std::vector<uint32_t> items;
        ok = DecodeConvertResult(body, mode, items);
        if (ok)
            m_conversions.emplace_back(mode, std::move(items));
        break;
    }
    case kEoHolder:
        ok = KeepDecoded(m_holders, DecodeHolder, body);
        break;
    case kEoHoldGone:
        ok = KeepDecoded(m_usedHoldables, DecodeHoldGone, body);
        break;
    case kEoHoldRelease:
        ok = IsBareCode(body, kEoHoldRelease);
        break;
    default:
        break;
    }
    if (!ok)
        ++m_badBodies;
}

// The flush's enemy batches; false for a malformed body.
bool ScriptedGamePlayer::TakeEnemyFlush(int16_t code, const Bytes& body)
{
    switch (code) {
    case kEcCodePositions:
        // m_lastPositions is replaced by each batch, while m_enemyPositions keeps the latest
        // position of each id across batches.
        if (!DecodeEnemyPositions(body, m_lastPositions))
            return false;
        ++m_positionMessages;
        for (const EnemyPosition& p : m_lastPositions)
            m_enemyPositions[p.id] = p;
        return true;
    case kEcCodeActions: {
        std::vector<EnemyAction> actions;
        if (!DecodeEnemyActions(body, actions))
            return false;
        ++m_actionMessages;
        Append(m_enemyActions, actions);
        return true;
    }
    case kEcCodeTargets: {
        std::vector<EnemyTarget> targets;
        if (!DecodeEnemyTargets(body, targets))
            return false;
        Append(m_enemyTargets, targets);
        return true;
    }
    case kEcCodeStatusList: {
        std::vector<UnitStatusEntry> entries;
        if (!DecodeStatusList(body, entries))
            return false;
        Append(m_statusEntries, entries);
        return true;
    }
    default:
        break;
    }
    // Each id-list code picks its list. A code with no list is accepted and ignored.
    std::vector<uint8_t>* list = code == kEcCodeNoTargets ? &m_lostTargets
        : code == kEcCodeDefeated                         ? &m_defeatedEnemies
        : code == kEcCodeVanished                         ? &m_removedEnemies
        : code == kEcCodeActorNotices                     ? &m_actorNotices
        : code == kEcCodeActorNoticesAll                  ? &m_actorNoticesAll
                                                          : nullptr;
    if (list == nullptr)
        return true;
    std::vector<uint8_t> ids;
    if (!DecodeEnemyIdList(body, code, ids))
        return false;
    Append(*list, ids);
    // A removed enemy is no longer where it was last seen.
    if (code == kEcCodeVanished)
        for (uint8_t id : ids)
            m_enemyPositions.erase(id);
    return true;
}

// Wake notices are handled here, and every other code goes to the flush handler.
void ScriptedGamePlayer::TakeEnemyControl(int16_t code, const Bytes& body)
{
    bool ok = true;
    if (code == kEcCodeEnemyWoke) {
        uint8_t id = 0;
        ok = DecodeEnemyWoke(body, id);
        if (ok)
            m_wokenEnemies.push_back(id);
    } else {
        ok = TakeEnemyFlush(code, body);
    }
    if (!ok)
        ++m_badBodies;
}

// Sends ownStatus, which TakeInfo replaces whenever the host reports a status for this player.
bool ScriptedGamePlayer::AnswerOwnStatus()
{
    return SendInfo(EncodeStatusAnswer({ m_joinInfo.clientId, kPlayerKinds }, ownStatus));
}

void ScriptedGamePlayer::TakeInfo(int16_t code, const Bytes& body)
{
    bool ok = true;
    InfoUnit unit;
    // Is read after a decode fills unit. It holds when the kind has any of the mask's bits and the
    // id is this player's client id.
    const auto own = [&] { return (unit.kind & kPlayerKinds) != 0 && unit.id == m_joinInfo.clientId; };
    switch (code) {
    case kInfoCodeAcknowledge: {
        int16_t value = 0;
        ok = DecodeAcknowledge(body, value);
        if (!ok)
            break;
        // The trade probe value is only counted and never echoed. Other values are echoed only
        // when echoProbes is set.
        if (value == kTradeProbeValue)
            ++m_tradeProbes;
        else if (echoProbes)
            SendInfo(EncodeAcknowledge(value));
        break;
    }
    case kInfoCodeStatusRequest:
        ok = DecodeUnitRequest(body, code, unit);
        if (ok && own()) {
            // Requests for this player's status are counted even when they are not answered.
            ++m_ownStatusRequests;
            if (answerInfoRequests)
                AnswerOwnStatus();
        }
        break;
    case kInfoCodeProfileRequest:
        ok = DecodeUnitRequest(body, code, unit);
        if (ok && own() && answerInfoRequests)
            SendInfo(EncodeProfileAnswer(unit, Bytes(kInfoModifierBytes, 0), Bytes(kInfoModifierBytes, 0)));
        break;
    case kInfoCodeFullStatus:
        ok = KeepDecoded(m_fullStatuses, DecodeFullStatus, body);
        break;
    case kInfoCodeStatus: {
        Bytes status;
        ok = DecodeStatus(body, unit, status);
        if (!ok)
            break;
        // Keeping the host's latest status for this player means a later own-status answer repeats
        // exactly that status.
        if (own())
            ownStatus = status;
        m_statuses.emplace_back(unit, std::move(status));
        break;
    }
    default:
        break;
    }
    if (!ok)
        ++m_badBodies;
}

} // namespace peers
