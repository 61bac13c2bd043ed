#pragma once

#include "base/task.h"
#include "cloud/maker_services.h"

namespace tessaron {
struct CoreStorage;
}

namespace tessaron::cloud {

struct PingSchedule {
    Duration first = 5s;
    /// Between two looks at the settings while they allow no ping.
    Duration recheck = 60s;
    Duration interval = 30min;
};

/// Whether an environment variable forbids the ping.
bool fleet_telemetry_opted_out();

/// `TESSARON_TELEMETRY_URL` if it is an https or a loopback address, else the maker's.
std::string fleet_telemetry_endpoint(const MakerServices& services);

/// Reports that this installation is in use, but only while the user has both accepted the privacy notice and switched
/// the statistics on. Every failure is silent. It runs until it is cancelled.
Async<> fleet_telemetry_task(const CoreStorage& storage, const MakerServices& services, bool portable,
                             PingSchedule schedule = {});

}  // namespace tessaron::cloud
