/*
 * Builds the family flag map and decides for each frame whether it is a message, a keep-alive or
 * refused.
 */
#include "net/link/LinkEnvelope.h"

#include "net/socket/CipherManager.h"
#include "platform/ByteOrder.h"

void CFamilySet::Assign(const uint16_t* families, uint16_t count)
{
    m_map.clear();
    m_lowest = m_highest = 0;
    if (!families || count == 0)
        return;
    m_lowest = m_highest = families[0];
    for (uint16_t i = 1; i < count; ++i) {
        if (families[i] < m_lowest)
            m_lowest = families[i];
        if (families[i] > m_highest)
            m_highest = families[i];
    }
    // Families {5, 9} give lowest 5 and a map of 5 entries with indices 0 and 4 set; duplicates
    // just set the same entry again.
    m_map.assign(size_t(m_highest - m_lowest) + 1, 0);
    for (uint16_t i = 0; i < count; ++i)
        m_map[families[i] - m_lowest] = 1;
}

EnvelopeOpen OpenEnvelope(const uint8_t* payload, uint16_t length, const EnvelopeRules& rules,
    const uint8_t*& message, uint32_t& messageLength)
{
    if (length < 2)
        return EnvelopeOpen::kRefused;
    const uint16_t family = plat::LoadBe16(payload);
    // Unless an envelope is opened, the message is the whole frame, family bytes included.
    message = payload;
    messageLength = length;
    if (rules.enciphered && family == linkfamily::kEnvelope) {
        uint32_t opened = rules.openedCapacity;
        if (!rules.manager || !rules.manager->Decipher(payload + 2, length - 2u, rules.opened, opened))
            return EnvelopeOpen::kRefused;
        message = rules.opened;
        messageLength = opened;
        return EnvelopeOpen::kMessage;
    }
    // This test precedes the plain-family filter, so with skipKeepAlive an enciphered link accepts
    // keep-alives even when they are not listed as plain.
    if (rules.skipKeepAlive && family == linkfamily::kKeepAlive)
        return EnvelopeOpen::kKeepAlive;
    if (rules.enciphered && !(rules.plain && rules.plain->Contains(family)))
        return EnvelopeOpen::kRefused;
    return EnvelopeOpen::kMessage;
}
