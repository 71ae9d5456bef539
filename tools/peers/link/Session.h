#pragma once
// One end of an enciphered link as the peers see it: the key handshake (families 52, 53, 54) under
// the fixed key from either side, then envelopes (family 48) under each side's send key, and the
// send key refresh (family 49).
#include <cstdint>
#include <string>

#include "link/Blowfish.h"
#include "link/Wire.h"

namespace peers {

enum LinkFamily : uint16_t {
    kFamilyKeepAlive = 2,
    kFamilyEnvelope = 48,
    kFamilyNewKey = 49,
    kFamilyRequest = 52,
    kFamilyAnswer = 53,
    kFamilyConfirm = 54,
};

// The fixed key both sides of both links start from unless the profile names another.
std::string DefaultFixedKey();

class LinkSession {
public:
    // `maxPeerKey` is the longest key this end accepts from the other side.
    LinkSession(const std::string& fixedKey, Bytes ownKey, uint16_t maxPeerKey = 16);

    // Requesting side: the request ciphertext, then the answer turned into the confirmation.
    Bytes MakeRequest();
    bool TakeAnswer(const Bytes& answer, Bytes& confirmation);
    // Answering side: the request turned into the answer, then the confirmation checked.
    bool TakeRequest(const Bytes& request, Bytes& answer);
    bool TakeConfirmation(const Bytes& confirmation);

    // An envelope around `message` under the own key (the sequence goes up by one).
    Bytes Seal(const Bytes& message);
    // Opens an envelope under the peer's key: checksum, length and a sequence above the last one.
    bool Open(const Bytes& envelope, Bytes& message);

    // Family 49 received: the peer's new key; its sequences start again. Empty or too long: refused.
    bool TakeNewPeerKey(const Bytes& key);
    // Switches the own key after the family-49 message carrying it has been sealed under the old one.
    void SwitchOwnKey(const Bytes& key);

    const Bytes& OwnKey() const { return m_ownKey; }
    const Bytes& PeerKey() const { return m_peerKey; }
    bool Established() const { return m_peer.HasKey(); }

    uint32_t sendSequence = 1;
    uint32_t lastReceived = 0;

private:
    Bytes Lock(Bytes plain) const; // puts the checksum in front, enciphers with the fixed key
    bool Unlock(const Bytes& cipher, Bytes& plain) const;

    Blowfish m_fixed;
    Blowfish m_own;
    Blowfish m_peer;
    Bytes m_ownKey;
    Bytes m_peerKey;
    uint16_t m_maxPeerKey;
};

} // namespace peers
