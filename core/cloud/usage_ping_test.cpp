/*
 * Tests the usage ping from two sides: how environment variables choose its endpoint or forbid it,
 * and how the running task reacts to changed settings. For the second, one scenario plays both the
 * user and the service. It changes the stored switches and watches a loopback listener, where a
 * connection means a ping and a timeout means none.
 */
#include "cloud/usage_ping.h"

#include "base/async.h"
#include "net/listener.h"
#include "platform/testing/fixtures.h"
#include "storage/settings_store.h"

namespace tessaron::cloud {
namespace {

using platform::fixtures::ScopedVariable;

TEST(UsagePing, ObeysTheEnvironment) {
    // This text is only compared and never contacted, so it need not be an address.
    const MakerServices services{.device_ping_url = "the maker's"};
    struct Case {
        const char *name, *value, *outcome;
    };
    // "2" is not taken as a yes, so the ping stays allowed. The last address merely begins like a
    // loopback one, but its host is another name, so the maker's endpoint is used.
    for (const auto& [name, value, outcome] : std::vector<Case>{
             {"TESSARON_TELEMETRY_OPT_OUT", " YES ", "none"},
             {"TESSARON_TELEMETRY_OPT_OUT", "2", "the maker's"},
             {"MAKER_TELEMETRY_OPT_OUT", "on", "none"},
             {"TESSARON_TELEMETRY_URL", "Disabled", "none"},
             {"TESSARON_TELEMETRY_URL", " http://127.0.0.1:8/p ", "http://127.0.0.1:8/p"},
             {"TESSARON_TELEMETRY_URL", "https://mine.example/p", "https://mine.example/p"},
             {"TESSARON_TELEMETRY_URL", "http://mine.example/p", "the maker's"},
             {"TESSARON_TELEMETRY_URL", "http://127.0.0.1.mine.example/p", "the maker's"},
         }) {
        const ScopedVariable variable(name, value);
        EXPECT_EQ(fleet_telemetry_opted_out() ? "none" : fleet_telemetry_endpoint(services), outcome) << value;
    }
}

class UsagePingTask : public platform::fixtures::InFolder {};

TEST_F(UsagePingTask, FollowsTheSwitchWhileItRuns) {
    const ScopedVariable no_key_store("TESSARON_DISABLE_OS_KEYCHAIN", "1");
    const auto storage = open_core_storage(folder).value();
    const auto allow = [&](bool consent, bool statistics) {
        return update_settings(*storage, [&](AppSettings& settings) {
            settings.privacy_consent_accepted = consent;
            settings.anonymous_analytics = statistics;
        });
    };
    const auto play_service = [&](net::Listener& listener) -> Task<void> {
        // Each round starts with silence: first under the settings of a new storage, then with
        // statistics on but consent withdrawn. The second round leaves consent given and
        // statistics off for the check after the loop, so neither switch is enough alone.
        for (const bool consent : {false, true}) {
            EXPECT_FALSE(co_await with_timeout(100ms, listener.accept()));
            CO_TRY(allow(true, true));
            // The task waits for this ping's answer, so its next look finds the settings changed.
            const auto ping = CO_TRY(co_await listener.accept());
            CO_TRY(allow(consent, !consent));
        }
        EXPECT_FALSE(co_await with_timeout(100ms, listener.accept()));
        co_return ok();
    };
    const auto scenario = [&]() -> Task<void> {
        auto listener = CO_TRY(co_await net::Listener::bind("127.0.0.1", 0));
        const MakerServices services = maker_services(fmt::format("http://127.0.0.1:{}", listener.port()));
        const Job task = spawn([&] { return fleet_telemetry_task(*storage, services, false, {1ms, 1ms, 1ms}); });
        // The outcome is kept instead of being passed on with CO_TRY, so the task is cancelled
        // after a failure too. The task refers to locals of this scenario.
        const auto played = co_await play_service(listener);
        task.cancel();
        co_await task.insist();
        co_return played;
    };
    EXPECT_TRUE(block_on(scenario()));
}

}  // namespace
}  // namespace tessaron::cloud
