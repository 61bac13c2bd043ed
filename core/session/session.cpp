#include "session/session.h"

#include "base/text.h"
#include "base/uuid.h"

namespace tessaron {

Session::Session(const HostConfig& host, std::string fallback_label, std::string home_dir)
    : id_(new_uuid()),
      host_label_(host.name.empty() ? std::move(fallback_label) : host.name),
      home_dir_(std::move(home_dir)),
      term_type_(non_blank(host.term_type).value_or("xterm-256color")),
      startup_command_(non_blank(host.startup_command)),
      triggers_(SessionTriggerContext::of(host)) {}

void Session::send_startup_command(Pane& pane) {
    if (startup_command_ && !startup_command_sent_.exchange(true)) type_startup_command(pane, *startup_command_);
}

void Session::type_startup_command(Pane& pane, const std::string& command) const {
    pane.write_later(command + "\n", 350ms);
}

}  // namespace tessaron
