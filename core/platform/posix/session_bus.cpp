#include "platform/posix/session_bus.h"

#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <sstream>

#include "platform/file.h"
#include "platform/process.h"
#include "platform/wipe.h"

namespace tessaron::platform::posix {
namespace {

constexpr std::string_view address_variable = "DBUS_SESSION_BUS_ADDRESS";

std::string process_file(pid_t process, const char* name) {
    return read_file(Path("/proc") / std::to_string(process) / name).value_or("");
}

pid_t parent_of(pid_t process) {
    const std::string status = process_file(process, "status");
    constexpr std::string_view key = "\nPPid:";
    pid_t parent = 0;
    if (const auto at = status.find(key); at != std::string::npos) {
        std::istringstream(status.substr(at + key.size())) >> parent;
    }
    return parent;
}

std::optional<std::string> address_given_to(pid_t process) {
    std::string variables = '\0' + process_file(process, "environ");
    const std::string key = '\0' + std::string(address_variable) + '=';
    std::optional<std::string> address;
    if (const auto at = variables.find(key); at != std::string::npos) address = &variables[at + key.size()];
    wipe(variables);
    return address;
}

/// Agent hosts start their tools with a handful of variables, but have the session's themselves.
std::string session_bus_address() {
    if (auto address = environment_variable(address_variable)) return *address;
    for (pid_t ancestor = ::getppid(); ancestor > 1; ancestor = parent_of(ancestor)) {
        if (auto address = address_given_to(ancestor)) return *address;
    }
    const auto folder = environment_variable("XDG_RUNTIME_DIR").value_or("/run/user/" + std::to_string(::getuid()));
    return std::string("unix:path=") + GlibText(g_dbus_address_escape_value((folder + "/bus").c_str())).get();
}

void cancel_after(const std::stop_token& finished, std::chrono::milliseconds limit, GCancellable* work) {
    std::mutex mutex;
    std::unique_lock lock(mutex);
    std::condition_variable_any().wait_for(lock, finished, limit, [] { return false; });
    g_cancellable_cancel(work);
}

/// Whether the other end of the bus is a process of the user's, or of the system's account. The keyring is reached
/// over it: an address that another account's socket now answers (a name in the shared namespace of abstract sockets
/// that the user's bus left, a stale variable) would be given the vault key. What cannot be told is refused.
bool is_own_bus(GDBusConnection* connection) {
    GIOStream* stream = g_dbus_connection_get_stream(connection);
    if (!G_IS_SOCKET_CONNECTION(stream)) return false;
    const int socket = g_socket_get_fd(g_socket_connection_get_socket(G_SOCKET_CONNECTION(stream)));
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) return false;
    return peer.uid == ::geteuid() || peer.uid == 0;
}

GDBusConnection* connect(GCancellable* time_up) {
    const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                         G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    GDBusConnection* connection =
        g_dbus_connection_new_for_address_sync(session_bus_address().c_str(), flags, nullptr, time_up, nullptr);
    if (connection != nullptr && !is_own_bus(connection)) {
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
        return nullptr;
    }
    return connection;
}

}  // namespace

BusClient::BusClient(const char* service, std::chrono::milliseconds limit)
    : service_(service),
      time_up_(g_cancellable_new()),
      clock_(cancel_after, limit, time_up_.get()),
      connection_(connect(time_up_.get())) {}

BusClient::~BusClient() {
    if (connection_) g_dbus_connection_close_sync(connection_.get(), time_up_.get(), nullptr);
}

Variant BusClient::call(const std::string& object, const BusMethod& method, GVariant* arguments) const {
    const Variant owned(arguments != nullptr ? g_variant_ref_sink(arguments) : nullptr);
    if (!connection_) return nullptr;
    return Variant(g_dbus_connection_call_sync(connection_.get(), service_, object.c_str(), method.interface,
                                               method.name, owned.get(), G_VARIANT_TYPE(method.reply_type),
                                               G_DBUS_CALL_FLAGS_NONE, G_MAXINT, time_up_.get(), nullptr));
}

}  // namespace tessaron::platform::posix

/// Read by the thread sanitizer alone, which cannot see GLib's locks and would take what they guard for races.
extern "C" const char* __tsan_default_suppressions() {
    return "race:libglib-2.0.so\nrace:libgobject-2.0.so\nrace:libgio-2.0.so\n";
}
