/*
 * Sends a small device report at intervals for as long as the user's settings and the environment
 * permit it. The task settles the endpoint once, then sleeps, checks permission and sends in a
 * loop, so a change of settings takes effect without a restart. The device is identified by a hash
 * of its fingerprint, not by the fingerprint itself.
 */
#include "cloud/usage_ping.h"

#include "base/async.h"
#include "base/base64.h"
#include "base/product.h"
#include "base/text.h"
#include "base/utf8.h"
#include "crypto/digest.h"
#include "http/client.h"
#include "http/url.h"
#include "platform/known_folders.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "storage/core_storage.h"

namespace tessaron::cloud {
namespace {

constexpr std::string_view url_variable = "TESSARON_TELEMETRY_URL";

// An unset variable, a blank one and one that is not valid UTF-8 all come back as an empty string.
std::string trimmed_variable(std::string_view name) {
    const std::string value = platform::environment_variable(name).value_or("");
    return is_utf8(value) ? std::string(trim(value)) : "";
}

// Only the variable's value is lowercased, so the words passed in must be lowercase already.
bool variable_is(std::string_view name, std::initializer_list<std::string_view> words) {
    return std::ranges::find(words, ascii_lower(trimmed_variable(name))) != words.end();
}

/// For a system that has no identifier of its own.
std::string machine_fingerprint() {
    return fmt::format("{}|{}|{}", ascii_lower(platform::host_name().value_or("unknown-host")),
                       ascii_lower(platform::user_name().value_or("")),
                       platform::known_folder(platform::KnownFolder::home).value_or(""));
}

std::string hardware_fingerprint() {
    const auto id = platform::machine_id();
    return id ? fmt::format("{}|{}|{}", *id, platform::os_name(), platform::architecture_name())
              : machine_fingerprint();
}

// Keeps the first 16 bytes of the digest, which give 32 hex digits. Changing the prefix or the
// fingerprint's format would give every device a new identifier.
std::string fleet_device_id(std::string_view fingerprint) {
    return hex_encode(sha256(fmt::format("tessaron-fleet-v1|{}", trim(fingerprint))).substr(0, 16));
}

json::Object build_device_ping(bool portable, std::string_view locale) {
    const std::string device_id = fleet_device_id(hardware_fingerprint());
    const std::string_view os = platform::os_name();
    return {
        {"appKey", app_key},
        {"deviceId", device_id},
        {"appVersion", product::version},
        {"os", os},
        {"osVersion", ""},
        {"arch", platform::architecture_name()},
        {"channel", portable ? "portable" : fmt::format("desktop-{}", os)},
        {"deviceName", fmt::format("{}-{}-{}", app_key, os, device_id.substr(0, 8))},
        {"locale", first_chars(trim(locale), 24)},
    };
}

Async<> send_ping(const std::string& endpoint, bool portable, std::string locale) {
    std::string body = co_await blocking([&] { return json::to_text(build_device_ping(portable, locale)); });
    // The outcome is dropped, so a failed ping neither stops the loop nor brings the next attempt
    // forward.
    std::ignore = co_await http::send(
        {.method = "POST", .url = endpoint, .headers = {{"Content-Type", "application/json"}}, .body = std::move(body)},
        {.user_agent = user_agent(), .connect_limit = 4s, .total_limit = 6s});
}

}  // namespace

bool fleet_telemetry_opted_out() {
    const auto is_on = [](std::string_view name) { return variable_is(name, {"1", "yes", "true", "on"}); };
    return is_on("TESSARON_TELEMETRY_OPT_OUT") || is_on("MAKER_TELEMETRY_OPT_OUT") ||
           variable_is(url_variable, {"0", "off", "none", "disabled"});
}

std::string fleet_telemetry_endpoint(const MakerServices& services) {
    const std::string wanted = trimmed_variable(url_variable);
    if (wanted.empty()) return services.device_ping_url;
    if (wanted.starts_with("https://")) return wanted;
    // The text alone will not do: "http://127.0.0.1.example" begins the same way.
    const auto url = http::Url::parse(wanted);
    return url && url->host == "127.0.0.1" ? wanted : services.device_ping_url;
}

Async<> fleet_telemetry_task(const CoreStorage& storage, const MakerServices& services, bool portable,
                             PingSchedule schedule) {
    if (fleet_telemetry_opted_out()) co_return;
    const std::string endpoint = fleet_telemetry_endpoint(services);
    // The first pause comes before any ping, and the loop ends once sleep_for yields false.
    for (Duration pause = schedule.first; co_await sleep_for(pause);) {
        const auto settings = storage.settings.read();
        const bool allowed =
            settings->privacy_consent_accepted && settings->anonymous_analytics && !fleet_telemetry_opted_out();
        if (allowed) co_await send_ping(endpoint, portable, settings->locale);
        // While pings are not allowed, the recheck pause applies instead of the interval, and it
        // decides how soon new consent is noticed.
        pause = allowed ? schedule.interval : schedule.recheck;
    }
}

}  // namespace tessaron::cloud
