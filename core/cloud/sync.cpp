#include "cloud/sync.h"

#include "base/async.h"
#include "base/base64.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/percent.h"
#include "base/text.h"
#include "base/utf8.h"
#include "crypto/digest.h"
#include "exchange/bundle.h"
#include "http/client.h"
#include "platform/machine.h"
#include "storage/settings_store.h"

namespace tessaron::cloud {
namespace {

constexpr std::string_view envelope_format = "tessaron.cloud.sync";
constexpr size_t shortest_passphrase = 6;
constexpr size_t quoted_refusal_chars = 240;

struct CloudSyncEnvelope {
    std::string format = std::string(envelope_format);
    uint32_t version = 1;
    uint64_t revision = 0;
    int64_t updated_at = 0;
    std::string device;
    std::string e2ee_kdf = "argon2id-aes256gcm-v2";
    std::string bundle;

    void keys(auto& key) {
        key("format", format, json::required);
        key("version", version, json::required);
        key("revision", revision, json::required);
        key("updatedAt", updated_at, json::required);
        key("device", device, json::required);
        key("e2eeKdf", e2ee_kdf, json::required);
        key("bundle", bundle, json::required);
    }
};

/// The settings and secrets as they were when the operation began.
struct Remote {
    CloudSyncSettings settings;
    CloudSyncSecrets secrets;
    std::string file_url;

    static Result<Remote> of(const CoreStorage& storage) {
        Remote remote{.settings = storage.settings.read()->cloud_sync};
        remote.file_url = TRY(sync_remote_url(remote.settings.endpoint_url, remote.settings.remote_file_name));
        remote.secrets = TRY(decrypt_cloud_sync_secrets(storage));
        return remote;
    }

    std::string_view passphrase() const { return trim(text_of(secrets.passphrase)); }

    /// One past the newest revision seen, here or on the server, so that no device takes the push for an older one.
    uint64_t next_revision(uint64_t on_server = 0) const {
        const uint64_t newest = std::max(settings.last_revision, on_server);
        return std::max(newest, newest + 1);
    }
};

void sync_apply_auth(http::Request& request, std::string_view username, std::string_view password) {
    if (!username.empty()) {
        const Secret login = fmt::format("{}:{}", username, password);
        request.credentials.push_back({"Authorization", "Basic " + base64_encode(login.text())});
    } else if (!password.empty()) {
        request.credentials.push_back({"Authorization", fmt::format("Bearer {}", password)});
    }
}

/// What a server sends back may quote the request, credentials included: every form in which they were sent is masked
/// before the text is shown.
std::string without_credentials(const Remote& remote, std::string_view text) {
    const std::string_view username = trim(remote.settings.username);
    const std::string_view password = trim(text_of(remote.secrets.password));
    std::vector<std::string> forms;
    if (!password.empty()) {
        forms.emplace_back(password);
        forms.push_back(percent_encode_component(password));
    }
    if (!username.empty()) {
        const std::string login = fmt::format("{}:{}", username, password);
        const std::string encoded = base64_encode(login);
        forms.push_back(login);
        forms.push_back(encoded);
        forms.emplace_back(encoded.substr(0, encoded.find_last_not_of('=') + 1));
    }
    std::erase_if(forms, [](const std::string& form) { return form.empty(); });
    std::ranges::sort(forms, std::greater{}, &std::string::size);
    std::string masked(text);
    for (const std::string& form : forms) masked = replace_all(masked, form, "[REDACTED]");
    return masked;
}

Task<http::Response> send_to(const Remote& remote, http::Request request) {
    sync_apply_auth(request, trim(remote.settings.username), trim(text_of(remote.secrets.password)));
    return http::send(std::move(request),
                      {.user_agent = "Tessaron-CloudSync/0.7", .connect_limit = 12s, .total_limit = 45s});
}

CloudSyncResult describe_local_stores(const CoreStorage& storage, const Remote& remote) {
    return {
        .hosts_count = storage.hosts.read()->size(),
        .snippets_count = storage.snippets.read()->size(),
        .known_hosts_count = storage.known_hosts.read()->size(),
        .remote_url = remote.file_url,
    };
}

/// What tells one sealed bundle from another under the same revision: each sealing encrypts anew.
std::string sealed_digest(std::string_view bundle) {
    return hex_encode(sha256(bundle));
}

/// The transfer has happened, so a failure to note it must not fail it.
Async<> record_sync(CoreStorage& storage, std::string_view direction, uint64_t revision,
                    std::optional<std::string> sealed_digest) {
    const auto saved = co_await blocking(
        [&] { return record_cloud_sync_result(storage, direction, revision, std::move(sealed_digest)); });
    if (!saved) log_warn("tessaron_core::sync", "failed recording the {}: {}", direction, saved.error());
}

/// The revision and the time go inside the encrypted content as well, where the server cannot change them.
Result<CloudSyncEnvelope> seal_configuration(const CoreStorage& storage, const Remote& remote, uint64_t revision) {
    const SyncStamp stamp{.revision = revision, .updated_at = unix_seconds()};
    std::string bundle = TRY(build_config_bundle(storage, {.include_secrets = remote.settings.sync_secrets,
                                                           .encrypt_passphrase = Secret(remote.passphrase()),
                                                           .include_settings = remote.settings.sync_settings,
                                                           .sync_stamp = stamp}));
    return CloudSyncEnvelope{
        .revision = stamp.revision,
        .updated_at = stamp.updated_at,
        .device = fmt::format("{}-{}", platform::os_name(), platform::architecture_name()),
        .bundle = std::move(bundle),
    };
}

/// The first characters of what a server said when it refused, with the credentials masked.
std::string quoted_refusal(const Remote& remote, const Result<std::string>& body) {
    return peer_text(without_credentials(remote, utf8_lossy(body.value_or(""))), quoted_refusal_chars);
}

/// What the server held when a push began. A push is conditional on it: on the entity tag, where the server gives
/// one, and always on the revision sealed inside, which the server cannot change.
struct Found {
    bool exists = false;
    std::optional<std::string> etag;
    /// The file's bytes, over which a claim is made.
    std::string bytes;
    /// Where the passphrase opens the file and a revision is sealed in it that its envelope does not contradict.
    std::optional<uint64_t> revision;
};

/// The revision sealed in a file that the passphrase opens; none for anything else, which is not judged further.
std::optional<uint64_t> sealed_revision(const Remote& remote, std::string_view text) {
    const auto read = json::from_text<CloudSyncEnvelope>(text);
    if (read && read->format != envelope_format) return std::nullopt;
    const auto opened =
        open_config_bundle(read ? std::string_view(read->bundle) : text, remote.passphrase(), PlainContent::refuse);
    if (!opened || !opened->sync) return std::nullopt;
    if (read && (read->revision != opened->sync->revision || read->updated_at != opened->sync->updated_at)) {
        return std::nullopt;
    }
    return opened->sync->revision;
}

Task<Found> look_before_push(const Remote& remote) {
    auto sent = co_await send_to(remote, {.url = remote.file_url});
    auto response = CO_TRY(with_context(std::move(sent), "推送前读取云端同步密库 {} 失败", remote.file_url));
    if (response.status == 404) co_return Found{};
    if (!response.is_success()) {
        co_return fail("云端拒绝读取现有同步密库 (HTTP {})，未推送: {}", response.status,
                       quoted_refusal(remote, co_await response.read_all()));
    }
    Found found{.exists = true};
    if (const auto tags = response.values_of("ETag"); !tags.empty()) found.etag = std::string(tags.front());
    found.bytes = CO_TRY(with_context(co_await response.read_all(), "读取云端同步密库内容失败"));
    found.revision = co_await blocking([&] { return sealed_revision(remote, found.bytes); });
    co_return found;
}

/// A push replaces only what this installation has seen: a newer revision from another device, or a file whose
/// revision the passphrase cannot vouch for, stays unless the user chose to overwrite it.
Result<void> check_push_base(const Remote& remote, const Found& found, bool overwrite) {
    if (!found.exists || overwrite) return ok();
    const uint64_t seen = remote.settings.last_revision;
    if (!found.revision) {
        return fail(
            "{}：云端现有的同步文件无法用本机的同步口令解开并核对版本（口令不同、文件损坏或不是推送所存），推送会覆盖它"
            "，本次未推送；如确认以本机配置覆盖，请选择覆盖推送",
            unverifiable_remote_error);
    }
    if (*found.revision > seen) {
        return fail(
            "{}：云端已有 Rev #{}，新于本机已同步的 Rev "
            "#{}（可能来自另一台设备），推送会覆盖它，本次未推送；请先拉取合并后再推送",
            newer_remote_error, *found.revision, seen);
    }
    return ok();
}

/// How a push over an existing file is kept from passing unseen over another device's push, that came between its
/// read and its write. Not every server gives entity tags, and not every one that gives them refuses a write on them;
/// a WebDAV server makes a collection only where none is, so the one device that makes the collection named after
/// the bytes it read may write over them. The others, which read the same bytes, are refused.
enum class Guard {
    absent,      ///< there was no file, and one is made only where none is (`If-None-Match`)
    claimed,     ///< the collection is this push's, and the file was still what was read once it was made
    entity_tag,  ///< only the entity tag, which the server is trusted to hold the write to
    none,        ///< nothing that the server keeps: another device's push at the same time would pass unseen
};

/// The collection beside the file that stands for a write over `bytes`: after its path, before any query, so that a
/// server that reads the path alone names the collection and not the file or the folder.
std::string claim_url(const Remote& remote, std::string_view bytes) {
    const std::string_view url = remote.file_url;
    const size_t path_end = std::min(url.find_first_of("?#"), url.size());
    return fmt::format("{}.push-over-{}/{}", url.substr(0, path_end), hex_encode(sha256(bytes)).substr(0, 32),
                       url.substr(path_end));
}

/// Whether the server says that it speaks WebDAV, by which a collection is made only where none is.
Task<bool> offers_webdav(const Remote& remote) {
    auto sent = co_await send_to(remote, {.method = "OPTIONS", .url = remote.file_url});
    if (!sent || !sent->is_success()) co_return false;
    for (const std::string_view value : sent->values_of("DAV")) {
        for (const std::string_view level : split(value, ",")) {
            if (trim(level) == "1") co_return true;
        }
    }
    co_return false;
}

/// Takes the collection away again, so that it holds no later push up. One that a push cut off leaves refuses the next
/// push over the same file (`claimed_remote_error`) until the user chooses to push over it, which takes it away.
Async<> release_claim(const Remote& remote, std::string url) {
    const auto removed = co_await send_to(remote, {.method = "DELETE", .url = std::move(url)});
    if (!removed) log_warn("tessaron_core::sync", "failed removing the push's claim: {}", removed.error());
}

/// What a MKCOL of a claim's collection was answered with.
enum class Made { made, there, refused, other };

Task<Made> make_collection(const Remote& remote, const std::string& url) {
    auto made = co_await send_to(remote, {.method = "MKCOL", .url = url});
    const int status = CO_TRY(with_context(std::move(made), "推送前在云端登记本次推送失败")).status;
    if (status == 201) co_return Made::made;
    if (status != 405) co_return Made::other;
    // 405 says either that the collection is there or that the server makes none here; only one that answers for the
    // collection as missing makes none. Any other answer counts as another device's claim.
    auto found = co_await send_to(remote, {.method = "PROPFIND", .url = url, .headers = {{"Depth", "0"}}});
    co_return found && found->status == 404 ? Made::refused : Made::there;
}

/// Makes the collection for a write over what was read, and reads the file again once it stands: a device that has
/// pushed and taken its collection away since our read has changed the file. Where the collection is there already,
/// another device is pushing over the same file now, or its push was cut off. A server guards this way only where it
/// refuses to make the collection a second time, which is asked of it before the claim counts.
Task<Guard> claim_push(const Remote& remote, const Found& found) {
    const Guard fallback = found.etag ? Guard::entity_tag : Guard::none;
    if (!co_await offers_webdav(remote)) co_return fallback;
    const std::string url = claim_url(remote, found.bytes);
    Made made = CO_TRY(co_await make_collection(remote, url));
    // A claim that was there may have been taken away between the two questions: the second try tells.
    if (made == Made::refused) made = CO_TRY(co_await make_collection(remote, url));
    if (made == Made::there) {
        co_return fail(
            "{}"
            "同一版本之上的更改（或其推送中途中断），本次未推送；请稍后先拉取合并再推送，如确认没有其他设备在推送，可选"
            "择覆盖推送",
            claimed_remote_error);
    }
    // A server that makes no collection there guards nothing this way.
    if (made != Made::made) co_return fallback;
    auto again = co_await send_to(remote, {.method = "MKCOL", .url = url});
    if (!again || again->status != 405) {
        co_await release_claim(remote, url);
        co_return fallback;
    }
    auto reread = co_await send_to(remote, {.url = remote.file_url});
    Result<std::string> bytes = fail("HTTP {}", reread ? reread->status : 0);
    if (reread && reread->is_success()) bytes = co_await reread->read_all();
    if (!bytes || *bytes != found.bytes) {
        co_await release_claim(remote, url);
        co_return fail("{}：云端同步密库在推送期间已被另一台设备更改，本次未推送；请先拉取合并后再推送",
                       newer_remote_error);
    }
    co_return Guard::claimed;
}

Task<void> upload(const Remote& remote, const Found& found, std::string text) {
    http::Request request{.method = "PUT",
                          .url = remote.file_url,
                          .headers = {{"Content-Type", "application/json; charset=utf-8"}},
                          .body = std::move(text)};
    // The server that keeps entity tags refuses the write if another device's push came in between.
    if (!found.exists) request.headers.push_back({"If-None-Match", "*"});
    if (found.etag) request.headers.push_back({"If-Match", *found.etag});
    auto sent = co_await send_to(remote, std::move(request));
    auto response = CO_TRY(with_context(std::move(sent), "推送加密同步密库至 {} 失败", remote.file_url));
    if (response.is_success()) co_return ok();
    if (response.status == 412) {
        co_return fail("{}：云端同步密库在推送期间已被更改 (HTTP 412)，本次未推送；请先拉取合并后再推送",
                       newer_remote_error);
    }
    co_return fail("云端拒绝写入 (HTTP {}): {}", response.status, quoted_refusal(remote, co_await response.read_all()));
}

/// A server may answer that it stored what it did not: the push counts only once the file reads back as it was sent.
Task<void> confirm_stored(const Remote& remote, const CloudSyncEnvelope& sent) {
    constexpr std::string_view unconfirmed =
        "云端应答已写入，但读回的同步密库与本次推送的不同（服务器没有保存，或已被其他设备覆盖），本机的同步记录未作更"
        "改";
    auto read = co_await send_to(remote, {.url = remote.file_url});
    auto response = CO_TRY(with_context(std::move(read), "推送后读回云端同步密库失败"));
    if (!response.is_success()) co_return fail("{} (HTTP {})", unconfirmed, response.status);
    const std::string stored = CO_TRY(with_context(co_await response.read_all(), "推送后读回云端同步密库失败"));
    // A server may lay the JSON out anew; what counts is that it holds this push, sealed content and all.
    const auto read_back = json::from_text<CloudSyncEnvelope>(stored);
    if (!read_back || json::to_text(*read_back) != json::to_text(sent)) co_return fail("{}", unconfirmed);
    co_return ok();
}

Task<std::string> download(const Remote& remote) {
    auto sent = co_await send_to(remote, {.url = remote.file_url});
    auto response = CO_TRY(with_context(std::move(sent), "从 {} 拉取云同步密库失败", remote.file_url));
    if (response.status == 404) {
        co_return fail("云端尚未找到同步文件 ({})，请先在已有配置的设备上执行一次「推送到云端」", remote.file_url);
    }
    if (!response.is_success()) co_return fail("拉取云端密库失败 (HTTP {})", response.status);
    co_return with_context(co_await response.read_all(), "读取云端同步密库内容失败");
}

struct Pulled {
    ConfigBundleImportResult imported;
    uint64_t taken;                              ///< the revision sealed in the content
    uint64_t recorded;                           ///< the newest revision seen
    std::optional<std::string> recorded_digest;  ///< that of its sealed bundle (`last_revision_digest`)
};

/// Content without a seal was not pushed by a build that seals it, or was put there by other means: it counts as the
/// oldest revision.
Result<SyncStamp> check_revision(const Remote& remote, const std::optional<CloudSyncEnvelope>& envelope,
                                 const std::optional<SyncStamp>& sealed, std::string_view digest,
                                 const PullChoices& choices) {
    const SyncStamp stamp = sealed.value_or(SyncStamp{});
    if (envelope && sealed && (envelope->revision != sealed->revision || envelope->updated_at != sealed->updated_at)) {
        return fail("云端文件标注的版本 (Rev #{}) 与加密内容中的版本 (Rev #{}) 不符，已拒绝导入，本地配置未做任何更改",
                    envelope->revision, sealed->revision);
    }
    if (choices.revision) {
        if (*choices.revision != stamp.revision) {
            return fail("云端同步密库为 Rev #{}，不是所指定的 Rev #{}，本地配置未做任何更改", stamp.revision,
                        *choices.revision);
        }
        return stamp;
    }
    const uint64_t seen = remote.settings.last_revision;
    if (stamp.revision < seen) {
        return fail(
            "云端同步密库为 Rev #{}，早于本机已同步的 Rev #{}，可能是旧版本被重新放回，已拒绝导入，本地配置未做任何更改"
            "；如确需恢复该版本，请指定 Rev #{} 拉取",
            stamp.revision, seen, stamp.revision);
    }
    // A push that the server took but never acknowledged is sealed under the number that the next push takes again.
    const auto& seen_digest = remote.settings.last_revision_digest;
    if (sealed && stamp.revision == seen && seen_digest && digest != *seen_digest) {
        return fail(
            "云端同步密库虽为 Rev #{}，却不是本机已同步的那一份（同一版本号下的另一份内容，可能是一次未完成的推送被放回"
            "），已拒绝导入，本地配置未做任何更改；如确需恢复它，请指定 Rev #{} 拉取",
            stamp.revision, stamp.revision);
    }
    return stamp;
}

/// The file is an envelope, or else a bundle that was put there by other means. Either way only what the passphrase
/// decrypts and authenticates is taken: the server may hold ciphertext alone, so clear text on it is somebody else's.
Result<Pulled> apply_remote_file(CoreStorage& storage, const Remote& remote, std::string_view text, bool merge,
                                 const PullChoices& choices) {
    const auto read = json::from_text<CloudSyncEnvelope>(text);
    const std::optional<CloudSyncEnvelope> envelope = read ? std::optional(*read) : std::nullopt;
    if (envelope && envelope->format != envelope_format) return fail("云端文件格式不受支持: {}", envelope->format);
    const std::string_view bundle = envelope ? std::string_view(envelope->bundle) : text;
    const std::string digest = sealed_digest(bundle);
    auto opened = open_config_bundle(bundle, remote.passphrase(), PlainContent::refuse);
    if (!opened && opened.error().chain().contains(unencrypted_bundle_error)) {
        return fail("云端文件未经同步口令加密，已拒绝导入，本地配置未做任何更改");
    }
    constexpr std::string_view failed = "解密或合并云端同步密库失败（请确认 E2EE 同步口令是否正确）";
    auto payload = TRY(with_context(std::move(opened), failed));
    const SyncStamp stamp = TRY(check_revision(remote, envelope, payload.sync, digest, choices));
    const bool payload_was_sealed = payload.sync.has_value();
    const auto imported = TRY(with_context(
        apply_config_payload(storage, std::move(payload), merge, choices.agent_settings, Provenance::own_sync),
        failed));
    const uint64_t recorded =
        payload_was_sealed ? std::max(remote.settings.last_revision, stamp.revision) : remote.next_revision();
    std::optional<std::string> recorded_digest;
    if (payload_was_sealed) {
        recorded_digest = recorded == stamp.revision ? digest : remote.settings.last_revision_digest;
    }
    return Pulled{imported, stamp.revision, recorded, std::move(recorded_digest)};
}

/// Whether a file name stays in the endpoint's folder however the server reads it: no step up, whether spelt plainly
/// or percent-encoded, and no query or fragment that would address something else.
bool stays_in_folder(std::string_view name) {
    const std::string lower = ascii_lower(name);
    return !lower.contains("..") && !lower.contains("%2e") && lower.find_first_of("?#") == std::string::npos;
}

}  // namespace

Result<std::string> sync_remote_url(std::string_view endpoint, std::string_view file_name) {
    endpoint = trim(endpoint);
    if (endpoint.empty()) return fail("请先填写 WebDAV 或自定义云同步端点地址 (Endpoint URL)");
    if (!endpoint.starts_with("https://") && !endpoint.starts_with("http://")) {
        return fail("云同步端点必须以 https:// 或 http:// 开头");
    }
    if (endpoint.ends_with(".json")) return std::string(endpoint);
    file_name = trim_start(trim(file_name), "/");
    if (file_name.empty() || !stays_in_folder(file_name)) file_name = default_sync_remote_file_name;
    return fmt::format("{}/{}", trim_end(endpoint, "/"), file_name);
}

Task<CloudSyncResult> cloud_sync_test(const CoreStorage& storage) {
    const Remote remote = CO_TRY(Remote::of(storage));
    const std::string endpoint(trim(remote.settings.endpoint_url));
    auto options = co_await send_to(remote, {.method = "OPTIONS", .url = endpoint});
    const int status = CO_TRY(with_context(std::move(options), "无法连接云同步服务器 {}", endpoint)).status;
    if (status == 401 || status == 403) {
        co_return fail("云同步鉴权失败 (HTTP {})，请检查用户名与 WebDAV 应用密码/Token", status);
    }
    if (status >= 500) co_return fail("云同步服务端返回错误 (HTTP {})", status);

    const auto head = co_await send_to(remote, {.method = "HEAD", .url = remote.file_url});
    const bool file_exists = head && head->is_success();

    CloudSyncResult result = describe_local_stores(storage, remote);
    result.action = "test";
    result.revision = remote.settings.last_revision;
    result.timestamp_sec = unix_seconds();
    result.message = fmt::format(
        "云同步连通性测试通过 (HTTP {})，{}", status,
        file_exists ? "检测到云端已有加密同步密库，可直接拉取或推送覆盖" : "连接正常，可随时首次推送加密密库");
    co_return result;
}

Task<CloudSyncResult> cloud_sync_push(CoreStorage& storage, bool overwrite) {
    const Remote remote = CO_TRY(Remote::of(storage));
    if (remote.passphrase().size() < shortest_passphrase) {
        co_return fail("请先设置至少 6 位的端到端加密同步口令 (E2EE Passphrase)，云端仅存储密文");
    }
    const auto seal = [&](uint64_t revision) {
        return blocking([&, revision] { return seal_configuration(storage, remote, revision); });
    };
    // Sealed before the server is read, so that little time passes between the read and the write that rests on it:
    // not every server refuses a write whose condition no longer holds.
    CloudSyncEnvelope envelope = CO_TRY(co_await seal(remote.next_revision()));
    const Found found = CO_TRY(co_await look_before_push(remote));
    CO_TRY(check_push_base(remote, found, overwrite));
    if (const uint64_t revision = remote.next_revision(found.revision.value_or(0)); revision != envelope.revision) {
        envelope = CO_TRY(co_await seal(revision));
    }
    const std::string text = json::to_text(envelope, json::Style::pretty);
    // A file that is not there is made only where none is (`If-None-Match`), which the servers of files honour. One
    // pushed over by choice needs no claim, but takes away one that a push cut off left over what it replaces.
    const Guard guard = !found.exists ? Guard::absent
                        : overwrite   ? Guard::entity_tag
                                      : CO_TRY(co_await claim_push(remote, found));
    const auto pushed = [&]() -> Task<void> {
        CO_TRY(co_await upload(remote, found, text));
        co_return co_await confirm_stored(remote, envelope);
    };
    const Result<void> stored = co_await pushed();
    if (guard == Guard::claimed || (found.exists && overwrite && co_await offers_webdav(remote))) {
        co_await release_claim(remote, claim_url(remote, found.bytes));
    }
    CO_TRY(stored);
    co_await record_sync(storage, "push", envelope.revision, sealed_digest(envelope.bundle));

    CloudSyncResult result = describe_local_stores(storage, remote);
    result.action = "push";
    result.revision = envelope.revision;
    result.timestamp_sec = envelope.updated_at;
    result.message = fmt::format("已端到端加密推送至云端 (Rev #{} · {} 主机 / {} 片段)", result.revision,
                                 result.hosts_count, result.snippets_count);
    if (guard == Guard::none && !overwrite) {
        result.message +=
            "；该云端服务器既不提供 ETag，也不能以 WebDAV "
            "登记本次推送，无法保证推送期间没有其他设备同时推送，若有，其更改可能已被本次覆盖";
    }
    co_return result;
}

Task<CloudSyncResult> cloud_sync_pull(CoreStorage& storage, bool merge, PullChoices choices) {
    const Remote remote = CO_TRY(Remote::of(storage));
    if (remote.passphrase().size() < shortest_passphrase) {
        co_return fail("请先输入与推送端一致的端到端加密同步口令 (E2EE Passphrase)");
    }
    const std::string text = CO_TRY(co_await download(remote));
    auto [imported, taken, revision, revision_digest] =
        CO_TRY(co_await blocking([&] { return apply_remote_file(storage, remote, text, merge, choices); }));
    co_await record_sync(storage, "pull", revision, std::move(revision_digest));
    co_return CloudSyncResult{
        .action = "pull",
        .revision = revision,
        .hosts_count = imported.hosts_imported,
        .snippets_count = imported.snippets_imported,
        .known_hosts_count = imported.known_hosts_imported,
        .remote_url = remote.file_url,
        .timestamp_sec = unix_seconds(),
        .message =
            fmt::format("已从云端解密{} (Rev #{} · {} 主机 / {} 片段 / {} KnownHosts)", merge ? "合并" : "覆盖恢复",
                        taken, imported.hosts_imported, imported.snippets_imported, imported.known_hosts_imported),
    };
}

}  // namespace tessaron::cloud
