#include "ui/console/HostingConsole.h"

#include "app/GameCalls.h"
#include "area/AreaStore.h"
#include "data/TextTable.h"
#include "platform/CRand.h"
#include "platform/Log.h"
#include "platform/Time.h"


namespace {

constexpr int32_t kTextStopMessage = 89;
constexpr uint8_t kEveryClient = 255;

// Player slots in use; with `mark` each is marked as being disconnected (a stop with clients).
int32_t ClientsInUse(bool mark)
{
    CAreaStore* store = GetAreaStore();
    if (store == nullptr)
        return 0;
    int32_t used = 0;
    store->clientSlots.Lock();
    for (int i = 0; i < CClientSlotTable::kPlayerSlots; ++i) {
        CClientSlot& slot = store->clientSlots.Player(i);
        if (slot.inUse == 0)
            continue;
        ++used;
        if (mark)
            slot.flagWord = 1;
    }
    store->clientSlots.Unlock();
    return used;
}

} // namespace

void CHostingConsole::Print(const char* prefix, const char* cp932)
{
    m_lastSource = kFromOther;
    if (cp932 == nullptr || *cp932 == '\0')
        return;
    // Through the log, so that no line of another thread falls inside a message of several lines.
    plat::WriteLogLine(std::string(prefix) + cp932);
}

void CHostingConsole::PrintOnce(LineSource source, const char* prefix, const char* cp932)
{
    const std::string text = cp932 != nullptr ? cp932 : "";
    if (m_lastSource != kFromOther && m_lastSource != source && text == m_lastText) {
        m_lastSource = kFromOther;
        return;
    }
    Print(prefix, cp932);
    m_lastSource = source;
    m_lastText = text;
}

void CHostingConsole::ShowMessageBox(CWindowBase*, const char* title, const char* text, uint8_t)
{
    std::string line = (title ? title : "") + std::string(": ") + (text ? text : "");
    Print("", line.c_str());
}

void CHostingConsole::PushNotice(const char* areaName, const char* line1, const char* line2)
{
    std::string text = std::string(areaName ? areaName : "") + ": " + (line1 ? line1 : "");
    if (line2 != nullptr)
        text += std::string(" ") + line2;
    Print("notice: ", text.c_str());
}

void CHostingConsole::EndAreaSession(int32_t)
{
    // Without an operator to decide, an ended session stops the area and then the host; after a
    // stop request it is the stop itself.
    if (!m_stopRequested)
        m_failed.store(true);
    m_retryPending = false;
    StopArea();
}

void CHostingConsole::ControlWindowAreaStopped()
{
    m_stopped.store(true);
}

void CHostingConsole::BeginStop()
{
    if (m_stopRequested)
        return;
    m_stopRequested = true;
    // The session ends: a pending login retry would post into a stopping area.
    m_retryPending = false;
    if (ClientsInUse(true) == 0) {
        StopArea();
        return;
    }
    const char* warning = GetText(kTextStopMessage);
    Print("to every client: ", warning);
    PostSendText(warning, kEveryClient);
    m_waiting = true;
    m_waitStart = plat::timeGetTime();
}

void CHostingConsole::StopArea()
{
    if (m_stopPosted)
        return;
    m_stopPosted = true;
    PostStopArea();
}

void CHostingConsole::ShowLobbyFailureInfo()
{
    if (m_retryPending || m_stopRequested)
        return;
    m_retryPending = true;
    m_retryStart = plat::timeGetTime();
    const int32_t seconds = plat::rand() % kRetrySpreadSeconds + kRetryBaseSeconds;
    m_retryDelayMs = static_cast<uint32_t>(seconds) * 1000u;
    m_lastSource = kFromOther;
    plat::WriteLogMessage(
        { "The lobby cannot be reached;", "the login is retried in " + std::to_string(seconds) + " seconds." });
}

void CHostingConsole::Step()
{
    const uint32_t now = plat::timeGetTime();
    if (m_waiting && (ClientsInUse(false) == 0 || plat::Elapsed(now, m_waitStart) > kClientWaitMs)) {
        m_waiting = false;
        StopArea();
    }
    if (m_retryPending && plat::Elapsed(now, m_retryStart) >= m_retryDelayMs) {
        m_retryPending = false;
        PostLobbyRetry();
    }
}
