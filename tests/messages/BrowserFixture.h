#pragma once
// The enemy and info fixture with an area controller and a viewer task (client 9) in the viewer
// slot, speaking the browser families through the peers' codec.
#include "area/AreaCtrl.h"
#include "client/BrowserCodec.h"
#include "game/players/ViewPlayer.h"
#include "messages/EnemyInfoFixture.h"
#include "net/messages/BrowserControlFamily.h"
#include "net/messages/BrowserEntryFamily.h"

class BrowserTest : public EnemyInfoTest {
protected:
    static constexpr uint16_t kViewer = 9;

    BrowserTest()
    {
        viewer.member.clientId = kViewer;
        viewer.playerKey = kViewer;
        clients.ViewerSlot().viewer = &viewer;
        clients.ViewerSlot().state = 2;
        modes.kind = 0;
        modes.town = 1;
        area.changeState = 0;
    }
    ~BrowserTest() override
    {
        clients.ViewerSlot().viewer = nullptr;
        clients.ViewerSlot().state = 0;
        clients.ViewerSlot().mode = 0;
    }

    void Send(uint16_t from, uint16_t family, const peers::Bytes& body)
    {
        std::vector<uint8_t> frame = { static_cast<uint8_t>(family >> 8), static_cast<uint8_t>(family) };
        frame.insert(frame.end(), body.begin(), body.end());
        CNetInStream in;
        in.Open(frame.data(), static_cast<uint32_t>(frame.size()));
        CClientPacket packet;
        packet.Attach(in);
        packet.m_clientId = from;
        hub.FamilyHandler(family)->Dispatch(packet, from);
    }
    void Entry(int16_t code, uint16_t from = kViewer) { Send(from, MSG_AD_BROWSER_ENTRY, peers::EncodeBrowserCode(code)); }
    void Control(int16_t code, uint16_t from = kViewer)
    {
        Send(from, MSG_AD_BROWSER_CONTROL, peers::EncodeBrowserCode(code));
    }
    // The bodies of every message of the family and code, with their receivers.
    std::vector<SentPacket> SentIn(uint16_t family, int16_t code) const
    {
        std::vector<SentPacket> out;
        for (const SentPacket& p : net.sent)
            if (p.family == family && CodeOf(p) == code)
                out.push_back(p);
        return out;
    }
    // {family, code} of every message to the viewer, in order.
    std::vector<std::pair<uint16_t, int16_t>> ToViewer() const
    {
        std::vector<std::pair<uint16_t, int16_t>> out;
        for (const SentPacket& p : net.sent)
            if (p.ids == Ids { kViewer })
                out.emplace_back(p.family, CodeOf(p));
        return out;
    }
    // The handshake up to the players list.
    void WatchUpTo445()
    {
        Handler().SendViewerReturn();
        Entry(peers::kBeDescriptionRequest);
        Frames();
        Entry(peers::kBePlayersRequest);
    }
    void Frames(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            hub.Update();
    }
    CBrowserEntryHandler& Handler() { return *g_pBrowserEntryHandler; }
    CBrowserControlHandler& ControlHandler() { return *g_pBrowserControlHandler; }

    CAreaCtrl area;
    CViewPlayer viewer { 3, 0 };
};
