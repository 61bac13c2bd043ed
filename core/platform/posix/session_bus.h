#pragma once

#include <gio/gio.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace tessaron::platform::posix {

template <auto Release>
struct ReleaseWith {
    void operator()(auto* pointer) const { Release(pointer); }
};

template <class T>
using GlibObject = std::unique_ptr<T, ReleaseWith<g_object_unref>>;
using GlibText = std::unique_ptr<char, ReleaseWith<g_free>>;
using Variant = std::unique_ptr<GVariant, ReleaseWith<g_variant_unref>>;

struct BusMethod {
    const char* interface;
    const char* name;
    const char* reply_type;
};

/// A private connection to one service on the user's session bus. Everything done through it, connecting included,
/// shares one time limit. The bus is found even when this process was started with an emptied environment.
class BusClient {
public:
    BusClient(const char* service, std::chrono::milliseconds limit);
    BusClient(const BusClient&) = delete;
    BusClient& operator=(const BusClient&) = delete;
    ~BusClient();

    /// The reply, or null when there is no bus, the call fails or the time is up. Consumes floating `arguments`.
    Variant call(const std::string& object, const BusMethod& method, GVariant* arguments) const;

private:
    const char* service_;
    GlibObject<GCancellable> time_up_;
    std::jthread clock_;
    GlibObject<GDBusConnection> connection_;
};

}  // namespace tessaron::platform::posix
