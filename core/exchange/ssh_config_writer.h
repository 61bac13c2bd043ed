#pragma once

#include "storage/host_view.h"

// Hosts as an OpenSSH client configuration, which never holds a secret.

namespace tessaron {

struct ActiveSessionInfo;

/// A host's name as a `Host` alias: ASCII letters, digits and "-._".
std::string ssh_config_host_alias(std::string_view name, std::string_view host);

/// The hosts of `ids` with their jump hosts, or all when there are no ids. A host has the same alias in every
/// selection.
std::string render_ssh_config(const std::vector<HostView>& saved, const std::vector<std::string>& ids,
                              bool include_notes);

/// The saved host behind an open session, or else the session itself.
std::string render_session_ssh_config(const std::vector<HostView>& saved, const ActiveSessionInfo& session,
                                      bool include_notes);

}  // namespace tessaron
