// Feeds arbitrary bytes to a received packet and reads them with a script taken from the first
// bytes, the way message handlers read bodies: every overrun must end in the stream exception.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/link/ByteStream.h"
#include "net/link/Packet.h"
#include "net/socket/RecvBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks how many read operations follow as a script; the rest is the frame.
    size_t scriptLength = data[0] % 16;
    if (size < 1 + scriptLength)
        return 0;
    const uint8_t* script = data + 1;
    std::vector<uint8_t> frame(data + 1 + scriptLength, data + size);

    // The frame also goes through a receive ring at an awkward offset.
    mtRecvBuffer ring;
    ring.Init(64, 40);
    ring.SetPositionsForTest(60, 60);
    size_t at = 0;
    while (at < frame.size()) {
        uint32_t room = 0;
        uint8_t* area = ring.WriteArea(8192, room);
        if (room == 0) {
            mtRecvFrame* taken = nullptr;
            if (ring.TakeFrame(taken) == mtFrameTake::kFrame)
                ring.ReleaseFrame();
            else
                break;
            continue;
        }
        uint32_t n = static_cast<uint32_t>(std::min<size_t>(room, frame.size() - at));
        for (uint32_t i = 0; i < n; ++i)
            area[i] = frame[at + i];
        ring.CommitWrite(n);
        at += n;
    }

    if (frame.empty())
        return 0;
    CNetInStream in;
    in.Open(frame.data(), static_cast<uint32_t>(frame.size()));
    CClientPacket packet;
    try {
        packet.Attach(in);
    } catch (const mtStreamInputException&) {
        return 0;
    }
    try {
        for (size_t i = 0; i < scriptLength; ++i) {
            CNetInStream& s = packet.BeginRead();
            int8_t i8; int16_t i16; int32_t i32; uint8_t u8; uint16_t u16; uint32_t u32; float f; int64_t i64;
            std::string text;
            switch (script[i] % 11) {
            case 0: s.ReadI8(i8); break;
            case 1: s.ReadI16(i16); break;
            case 2: s.ReadI32(i32); break;
            case 3: s.ReadU8(u8); break;
            case 4: s.ReadU16(u16); break;
            case 5: s.ReadU32(u32); break;
            case 6: s.ReadF32(f); break;
            case 7: s.ReadI64(i64); break;
            case 8: s.ReadString(text); break;
            case 9: packet.EndRead(); break;
            default: packet.ReadI64(i64); break;
            }
        }
    } catch (const mtStreamInputException& e) {
        if (e.m_type < 0 || e.m_type > 9)
            __builtin_trap();
    }
    packet.EndRead();
    return 0;
}
