#include "session/ssh_session.h"

#include "base/async.h"
#include "base/text.h"
#include "session/ssh_pane_stream.h"
#include "sftp/protocol/window.h"
#include "ssh/exec.h"

namespace tessaron {
namespace {

constexpr Duration sftp_channel_limit = 20s;

Task<sftp::Link> open_sftp_channel(ssh::ConnectionPtr connection) {
    auto channel = co_await with_timeout(sftp_channel_limit, connection->open_subsystem("sftp", sftp::largest_window),
                                         "opening SFTP channel timed out");
    if (channel) co_return sftp::Link{*channel, (*channel)->strand()};
    const CoreError& error = channel.error();
    co_return fail(error.code() == std::errc::timed_out ? error : error.context("failed initializing SFTP subsystem"));
}

}  // namespace

Task<SshSessionPtr> SshSession::open(ssh::Connector& connector, const HostConfig& host,
                                     ssh::HostKeyPromptFn ask_trust) {
    // Read before connecting, from the same records that the connection follows.
    std::string route = connector.route_of(host).value_or("");
    auto connection = CO_TRY(co_await connector.connect_ssh(host, std::move(ask_trust)));
    CO_TRY(co_await check_cancelled());
    // A connection that ended during the login, or right after it, is not reported as open.
    if (const auto lost = connection->end_reason()) co_return fail(*lost);
    co_return std::make_shared<SshSession>(host, std::move(connection), std::move(route));
}

// The home folder is not asked for here: a server may allow one channel only, or end the connection when one
// closes, or answer commands with a refusal. It is learnt over SFTP when the files are first wanted.
SshSession::SshSession(const HostConfig& host, ssh::ConnectionPtr connection, std::string route)
    : Session(host, fmt::format("{}@{}", host.username, host.host), ""),
      connection_(std::move(connection)),
      info_{
          .session_id = id(),
          .host_label = host_label(),
          .host = host.host,
          .port = host.port,
          .username = host.username,
          .source_host_id = non_blank(host.id),
          .private_key_path = non_blank(host.private_key_path),
          .keepalive_sec = host.keepalive_sec,
          .route = std::move(route),
      },
      files_{
          .session_id = id(),
          .server = fmt::format("{}:{}", host.host, host.port),
          .encoding = host.encoding.value_or(""),
          .slot = sftp::SftpClientSlot([connection = connection_] { return open_sftp_channel(connection); }),
          .digest = std::make_shared<sftp::RemoteDigest>([weak = std::weak_ptr(connection_)](
                                                             std::string script, Duration limit) -> Task<std::string> {
              const ssh::ConnectionPtr connection = weak.lock();
              if (!connection) co_return fail("the connection has ended");
              // `sh` is one word in every login shell; the script goes to it on standard input.
              const ssh::ExecStreams run = CO_TRY(co_await ssh::exec_command_streams(
                  connection, "sh", std::move(script), limit, "the digest took too long", "no channel for the digest"));
              co_return run.result.out_bytes;
          }),
      } {}

ActiveSessionInfo SshSession::info() const {
    ActiveSessionInfo info = info_;
    info.home_dir = files_.home.get();
    return info;
}

std::optional<std::string> SshSession::end_reason() const {
    const auto reason = connection_->end_reason();
    return reason ? std::optional(reason->chain()) : std::nullopt;
}

Task<PaneStreamPtr> SshSession::open_pane_stream(TerminalSize size) {
    const ssh::ShellOptions options{term_type(), size.cols, size.rows};
    auto channel = CO_TRY(co_await connection_->open_shell_channel(options));
    co_return std::make_shared<SshPaneStream>(std::move(channel));
}

Async<> SshSession::close() {
    co_await connection_->disconnect();
}

}  // namespace tessaron
