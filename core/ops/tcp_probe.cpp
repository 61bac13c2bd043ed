#include "ops/tcp_probe.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/semaphore.h"
#include "base/text.h"
#include "net/dial.h"
#include "storage/filters.h"
#include "storage/host_store.h"

namespace tessaron::ops {
namespace {

constexpr size_t probes_at_once = 16;

Task<uint64_t> millis_to_connect(const HostView& host, Duration limit) {
    if (host.protocol == HostProtocol::serial) co_return fail("serial device");
    const Stopwatch watch;
    CO_TRY(co_await with_timeout(limit, net::dial(std::string(trim(host.host)), host.port), "timeout"));
    co_return std::max<uint64_t>(watch.millis(), 1);
}

Task<void> probe_host_tcp(const HostView& host, Duration limit, Semaphore& slots, TcpProbeResult& result) {
    const Semaphore::Permit slot = CO_TRY(co_await slots.acquire());
    const auto millis = co_await millis_to_connect(host, limit);
    result = millis ? TcpProbeResult{.host_id = host.id, .reachable = true, .rtt_ms = *millis}
                    : TcpProbeResult{.host_id = host.id, .error = millis.error().chain()};
    co_return ok();
}

}  // namespace

Task<std::vector<TcpProbeResult>> probe_hosts_tcp(TessaronCore& core, std::vector<std::string> host_ids,
                                                  std::optional<uint64_t> timeout_ms) {
    const Duration limit = std::chrono::milliseconds(std::clamp<uint64_t>(timeout_ms.value_or(2000), 300, 10'000));
    const std::vector<HostView> hosts = select_hosts(list_host_views(core.storage()), host_ids);

    Semaphore slots(probes_at_once);
    std::vector<TcpProbeResult> results(hosts.size());
    std::vector<Task<void>> probes;
    for (size_t i = 0; i < hosts.size(); ++i) probes.push_back(probe_host_tcp(hosts[i], limit, slots, results[i]));
    CO_TRY(co_await when_all(std::move(probes)));
    co_return results;
}

}  // namespace tessaron::ops
