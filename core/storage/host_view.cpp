/*
 * Turns a stored host into what may be shown of it. Credentials become flags that tell whether
 * they are set, masked trigger replies are emptied, and the proxy URL is decrypted only to be
 * shown without its user name and password.
 */
#include "storage/host_view.h"

#include "base/text.h"
#include "crypto/stored_secret.h"
#include "storage/host_secrets.h"

namespace tessaron {

HostView host_view_from_config(const VaultKey& key, const HostConfig& host) {
    HostView view{
        .id = host.id,
        .name = host.name,
        .group = host.group,
        .host = host.host,
        .port = host.port,
        .username = host.username,
        .auth_type = host.auth_type,
        .has_password = is_set(host.password),
        .private_key_path = host.private_key_path,
        .has_private_key_pem = is_set(host.private_key_pem),
        .has_passphrase = is_set(host.passphrase),
        .has_totp_secret = is_set(host.totp_secret),
        .jump_host_id = host.jump_host_id,
        .color_tag = host.color_tag,
        .tags = host.tags,
        .keepalive_sec = host.keepalive_sec,
        .notes = host.notes,
        .protocol = host.protocol,
        .created_at = host.created_at,
        .last_connected_at = host.last_connected_at,
    };
    view.session_options() = host.session_options();
    // Must follow the copy of the session options, which brings the replies along.
    clear_masked_replies(view.login_triggers);
    if (host.proxy_url) {
        const auto url = decrypt_secret(key, host.proxy_url->text());
        if (url) view.proxy_url = strip_url_credentials(url->text());
        view.has_proxy_credentials = !url || view.proxy_url.value_or("") != trim(url->text());
    }
    return view;
}

}  // namespace tessaron
