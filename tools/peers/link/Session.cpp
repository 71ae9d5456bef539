/*
 * Keeps one link end's keys and sequence numbers. Three ciphers are held: the fixed one for the
 * handshake, the own one for outgoing envelopes and the peer one for incoming envelopes. The
 * handshake runs MakeRequest, then TakeRequest, TakeAnswer and TakeConfirmation. After it, Seal
 * and Open carry numbered messages, and Open refuses any sequence not above the last one accepted.
 * Each of these messages begins with a two-byte big-endian checksum over the fields after it, not
 * over cipher padding.
 */
#include "link/Session.h"

#include <algorithm>

namespace peers {

std::string DefaultFixedKey()
{
    return "mirovPaleq";
}

LinkSession::LinkSession(const std::string& fixedKey, Bytes ownKey, uint16_t maxPeerKey)
    : m_ownKey(std::move(ownKey)), m_maxPeerKey(maxPeerKey)
{
    m_fixed.Rekey(Bytes(fixedKey.begin(), fixedKey.end()));
    m_own.Rekey(m_ownKey);
}

Bytes LinkSession::Lock(Bytes plain) const
{
    // The sum covers every byte after its own two and is stored big-endian before enciphering.
    uint16_t sum = LinkChecksum(plain.data() + 2, plain.size() - 2);
    plain[0] = static_cast<uint8_t>(sum >> 8);
    plain[1] = static_cast<uint8_t>(sum);
    m_fixed.Encrypt(plain);
    return plain;
}

bool LinkSession::Unlock(const Bytes& cipher, Bytes& plain) const
{
    plain = cipher;
    // Unlock only deciphers. Callers check the checksum and fields, and any padding zeros at the
    // end lie outside their length fields.
    return m_fixed.Decrypt(plain);
}

Bytes LinkSession::MakeRequest()
{
    WireWriter w;
    // Request layout: sum, key length, key and send sequence.
    w.U16(0).U16(static_cast<uint16_t>(m_ownKey.size())).Raw(m_ownKey).U32(sendSequence);
    return Lock(w.Take());
}

bool LinkSession::TakeRequest(const Bytes& request, Bytes& answer)
{
    Bytes plain;
    if (!Unlock(request, plain))
        return false;
    WireReader r(plain);
    uint16_t sum = r.U16();
    uint16_t length = r.U16();
    Bytes key = r.Raw(length);
    uint32_t sequence = r.U32();
    // The sum spans length, key and sequence, that is key length + 6 bytes: 22 for a 16-byte key.
    // A key of zero length or above the maximum is refused.
    if (!r.ok() || length == 0 || length > m_maxPeerKey || sum != LinkChecksum(plain.data() + 2, length + 6u))
        return false;
    m_peerKey = key;
    m_peer.Rekey(key);
    // One below the announced sequence, so a first envelope numbered 1 passes against a
    // lastReceived of 0.
    lastReceived = sequence - 1;
    WireWriter w;
    // The answer echoes the requester's key before giving its own key and sequence.
    w.U16(0).U16(length).Raw(key).U16(static_cast<uint16_t>(m_ownKey.size())).Raw(m_ownKey).U32(sendSequence);
    answer = Lock(w.Take());
    return true;
}

bool LinkSession::TakeAnswer(const Bytes& answerCipher, Bytes& confirmation)
{
    Bytes plain;
    if (!Unlock(answerCipher, plain))
        return false;
    WireReader r(plain);
    uint16_t sum = r.U16();
    uint16_t echoLength = r.U16();
    Bytes echo = r.Raw(echoLength);
    uint16_t length = r.U16();
    Bytes key = r.Raw(length);
    uint32_t sequence = r.U32();
    // The echo must equal the own key, showing the answerer deciphered the request.
    if (!r.ok() || echo != m_ownKey || length == 0 || length > m_maxPeerKey)
        return false;
    // Span: 2 + echo + 2 + key + 4 bytes, so two 16-byte keys give 40.
    if (sum != LinkChecksum(plain.data() + 2, size_t(echoLength) + length + 8))
        return false;
    m_peerKey = key;
    m_peer.Rekey(key);
    lastReceived = sequence - 1;
    WireWriter w;
    // The confirmation echoes the answerer's key and carries no sequence.
    w.U16(0).U16(length).Raw(key);
    confirmation = Lock(w.Take());
    return true;
}

bool LinkSession::TakeConfirmation(const Bytes& confirmation)
{
    Bytes plain;
    if (!Unlock(confirmation, plain))
        return false;
    WireReader r(plain);
    uint16_t sum = r.U16();
    uint16_t length = r.U16();
    Bytes echo = r.Raw(length);
    // The span is the 2-byte length plus the echoed key.
    return r.ok() && sum == LinkChecksum(plain.data() + 2, length + 2u) && echo == m_ownKey;
}

Bytes LinkSession::Seal(const Bytes& message)
{
    WireWriter w;
    // Envelope layout: sum, sequence, length and message. The post-increment makes this envelope
    // carry the current value.
    w.U16(0).U32(sendSequence++).U16(static_cast<uint16_t>(message.size())).Raw(message);
    Bytes plain = w.Take();
    uint16_t sum = LinkChecksum(plain.data() + 2, plain.size() - 2);
    plain[0] = static_cast<uint8_t>(sum >> 8);
    plain[1] = static_cast<uint8_t>(sum);
    // Enciphered under the own key, which the other end holds as its peer key.
    m_own.Encrypt(plain);
    return plain;
}

bool LinkSession::Open(const Bytes& envelope, Bytes& message)
{
    // Until the handshake or a key change sets a peer key, every envelope is refused.
    if (!m_peer.HasKey())
        return false;
    Bytes plain = envelope;
    if (!m_peer.Decrypt(plain))
        return false;
    WireReader r(plain);
    uint16_t sum = r.U16();
    uint32_t sequence = r.U32();
    uint16_t length = r.U16();
    Bytes body = r.Raw(length);
    // Sequences must rise strictly, so repeats and older numbers fail while gaps are accepted.
    if (!r.ok() || sum != LinkChecksum(plain.data() + 2, length + 6u) || sequence <= lastReceived)
        return false;
    lastReceived = sequence;
    message = std::move(body);
    return true;
}

bool LinkSession::TakeNewPeerKey(const Bytes& key)
{
    if (key.empty() || key.size() > m_maxPeerKey)
        return false;
    m_peerKey = key;
    m_peer.Rekey(key);
    // Reset to 0 so the peer's first envelope under its new key, numbered 1 after its
    // SwitchOwnKey, is accepted.
    lastReceived = 0;
    return true;
}

void LinkSession::SwitchOwnKey(const Bytes& key)
{
    // An empty key is ignored, and the old key and sequence stay in use.
    if (key.empty())
        return;
    m_ownKey = key;
    m_own.Rekey(key);
    sendSequence = 1;
}

} // namespace peers
