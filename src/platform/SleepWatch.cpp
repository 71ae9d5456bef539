/*
 * Watches the login manager's PrepareForSleep signal on a private D-Bus connection. Start
 * connects, subscribes and takes a delay inhibitor, whose open descriptor holds back the sleep,
 * before starting Run on its own thread. Run polls the bus in rounds of kPollMs, passes each
 * announcement to OnPrepareForSleep, and lets the inhibitor go once the program answers or the
 * bound passes. After Start, m_inhibitor and m_announcedAt are touched only by the watch thread;
 * other threads see the state through the atomics.
 */
#include "platform/SleepWatch.h"

#include "platform/Log.h"

#include <chrono>
#include <dbus/dbus.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr const char* kLogin = "org.freedesktop.login1";
constexpr const char* kLoginPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";
constexpr const char* kSleepMatch = "type='signal',sender='org.freedesktop.login1',"
                                    "interface='org.freedesktop.login1.Manager',member='PrepareForSleep'";
// How long the watch thread waits on the bus before it looks at its flags again.
constexpr int kPollMs = 50;
constexpr int kCallTimeoutMs = 2000;

uint64_t NowMs()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// A private connection, registered on its bus; null when there is none.
DBusConnection* Connect(const std::string& address)
{
    DBusError error;
    dbus_error_init(&error);
    // An empty address takes the system bus, which dbus_bus_get_private registers by itself; a
    // connection opened on an explicit address must be registered before any match or call goes
    // out, hence the extra step below.
    DBusConnection* connection = address.empty() ? dbus_bus_get_private(DBUS_BUS_SYSTEM, &error)
                                                 : dbus_connection_open_private(address.c_str(), &error);
    if (connection != nullptr && !address.empty() && !dbus_bus_register(connection, &error)) {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
        connection = nullptr;
    }
    // No bus is an ordinary set-up (containers, minimal systems): nobody announces a sleep there.
    dbus_error_free(&error);
    if (connection == nullptr)
        return nullptr;
    // The program decides when it ends, not the bus.
    dbus_connection_set_exit_on_disconnect(connection, FALSE);
    return connection;
}

} // namespace

// Owns the private connection: it is closed before the last unref, as private connections need,
// and copying is deleted so that it is closed only once.
struct SleepWatch::Bus {
    explicit Bus(DBusConnection* c)
        : connection(c)
    {
    }
    ~Bus()
    {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;
    DBusConnection* connection;
};

std::unique_ptr<SleepWatch> SleepWatch::Start(std::function<void()> onSleep, const std::string& address)
{
    DBusConnection* connection = Connect(address);
    if (connection == nullptr)
        return nullptr;
    auto bus = std::make_unique<Bus>(connection);
    DBusError error;
    dbus_error_init(&error);
    dbus_bus_add_match(connection, kSleepMatch, &error);
    if (dbus_error_is_set(&error)) {
        WriteLogMessage({ "The sleep announcement cannot be watched:", error.message });
        dbus_error_free(&error);
        return nullptr;
    }
    // The inhibitor is taken before the thread starts, so the watch thread is the only one
    // touching m_inhibitor from then on; the raw pointer in the lambda stays valid because the
    // destructor joins first.
    std::unique_ptr<SleepWatch> watch(new SleepWatch(std::move(bus), std::move(onSleep)));
    watch->TakeInhibitor();
    watch->m_thread = std::thread([w = watch.get()] { w->Run(); });
    return watch;
}

SleepWatch::SleepWatch(std::unique_ptr<Bus> bus, std::function<void()> onSleep)
    : m_bus(std::move(bus))
    , m_onSleep(std::move(onSleep))
{
}

SleepWatch::~SleepWatch()
{
    // The thread sees the flag within about one round; the inhibitor is released only after the
    // join, so the two threads never close the descriptor together.
    m_stop.store(true, std::memory_order_release);
    if (m_thread.joinable())
        m_thread.join();
    ReleaseInhibitor();
}

void SleepWatch::TakeInhibitor()
{
    if (m_inhibitor >= 0)
        return;
    DBusMessage* call = dbus_message_new_method_call(kLogin, kLoginPath, kManager, "Inhibit");
    if (call == nullptr)
        return;
    const char* what = "sleep";
    const char* who = "VELDRAN";
    const char* why = "Warn the connected players before the machine sleeps";
    // In delay mode the login manager holds back the sleep until the descriptor in the reply is
    // closed or its own bound passes.
    const char* mode = "delay";
    dbus_message_append_args(call, DBUS_TYPE_STRING, &what, DBUS_TYPE_STRING, &who, DBUS_TYPE_STRING, &why,
        DBUS_TYPE_STRING, &mode, DBUS_TYPE_INVALID);
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply
        = dbus_connection_send_with_reply_and_block(m_bus->connection, call, kCallTimeoutMs, &error);
    dbus_message_unref(call);
    int fd = -1;
    if (reply != nullptr && dbus_message_get_args(reply, &error, DBUS_TYPE_UNIX_FD, &fd, DBUS_TYPE_INVALID))
        m_inhibitor = fd;
    if (reply != nullptr)
        dbus_message_unref(reply);
    // Without the delay the announcement still comes; the warning then races the sleep.
    if (dbus_error_is_set(&error)) {
        WriteLogMessage({ "No sleep delay from the login manager:", error.message });
        dbus_error_free(&error);
    }
    m_holding.store(m_inhibitor >= 0, std::memory_order_release);
}

void SleepWatch::ReleaseInhibitor()
{
    if (m_inhibitor >= 0)
        close(m_inhibitor);
    m_inhibitor = -1;
    m_holding.store(false, std::memory_order_release);
}

void SleepWatch::OnPrepareForSleep(bool sleeping)
{
    if (!sleeping) {
        // Awake again: the next sleep gets its delay too.
        m_announcedAt = 0;
        TakeInhibitor();
        return;
    }
    // Cleared before the callback, so that an answer left over from an earlier sleep does not let
    // go at once, while an Answered call made inside onSleep still counts.
    m_answered.store(false, std::memory_order_release);
    m_announcedAt = NowMs();
    if (m_onSleep)
        m_onSleep();
}

void SleepWatch::Run()
{
    DBusConnection* connection = m_bus->connection;
    while (!m_stop.load(std::memory_order_acquire)) {
        // After a disconnect the loop ends, and any inhibitor still held stays open until the
        // destructor releases it.
        if (!dbus_connection_read_write(connection, kPollMs))
            break; // the bus went away: no more announcements
        while (DBusMessage* message = dbus_connection_pop_message(connection)) {
            dbus_bool_t sleeping = FALSE;
            // With a null error a malformed signal is skipped quietly; other messages are simply
            // dropped.
            if (dbus_message_is_signal(message, kManager, "PrepareForSleep")
                && dbus_message_get_args(message, nullptr, DBUS_TYPE_BOOLEAN, &sleeping, DBUS_TYPE_INVALID))
                OnPrepareForSleep(sleeping != FALSE);
            dbus_message_unref(message);
        }
        const bool answered = m_answered.load(std::memory_order_acquire);
        // For example, announced at 1000 ms with no answer, the first round at or after 5500 ms
        // lets go; an answer lets go in the round that sees it.
        if (m_announcedAt != 0 && (answered || NowMs() - m_announcedAt >= kAnswerBoundMs)) {
            m_announcedAt = 0;
            ReleaseInhibitor();
        }
        // Counted after the check, so a count that rises past its value at the announcement shows
        // that the check has run.
        m_rounds.fetch_add(1, std::memory_order_release);
    }
}

} // namespace plat
