// Every reader of a host list or a bundle, on the same file.

#include "base/utf8.h"
#include "exchange/bundle.h"
#include "exchange/host_readers.h"
#include "exchange/xshell.h"
#include "fuzz/target.h"

namespace tessaron {
namespace {

void check(const HostInput& host) {
    require(is_utf8(host.name) && is_utf8(host.host) && is_utf8(host.username) && is_utf8(host.group));
}

/// Whatever is taken in must leave a folder that opens again, and that can be exported.
void import_bundle(std::string_view text) {
    const Path folder = scratch_path();
    {
        // One process at a time holds the folder, so the first opening is let go before the second.
        const auto storage = open_core_storage(folder).value();
        if (!apply_config_bundle(*storage, text, "", false)) return;
    }
    const auto reopened = open_core_storage(folder);
    require(reopened.has_value());
    require(build_config_bundle(**reopened, {}).has_value());
}

}  // namespace

void fuzz(std::string_view input) {
    if (const auto host = parse_xshell_session(input, "name")) check(*host);

    const std::string text = utf8_lossy(input);
    for (const auto format : {"auto", "csv", "finalshell", "mobaxterm", "ssh_config"}) {
        if (const auto hosts = parse_competitor_hosts(format, text)) std::ranges::for_each(*hosts, check);
    }
    import_bundle(text);
}

}  // namespace tessaron
