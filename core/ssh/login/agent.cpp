#include "ssh/login/agent.h"

#include "base/async.h"
#include "base/log.h"
#include "base/scope_exit.h"
#include "platform/agent_message.h"
#include "platform/socket.h"
#include "platform/ssh_agent.h"
#include "ssh/keys/wire.h"
#include "ssh/log_target.h"

// libssh waits for the agent inside its login call, without limit, and gives up at the first refused signature. So we
// talk to the agent ourselves, and let libssh talk to a stand-in whose answers lie ready. Shown one identity and no
// signature, libssh asks the server about the key and leaves its signing request behind. Once the real agent has
// answered that, a second run makes the very same request and finds the signature.

namespace tessaron::ssh {
namespace {

enum AgentMessage : uint8_t { request_identities = 11, identities_answer = 12, sign_response = 14 };

/// The stand-in's messages must fit into a socket's buffer.
constexpr size_t largest_identity = 32 * 1024;

using AgentPtr = std::shared_ptr<const platform::SshAgent>;

Task<std::string> exchange(AgentPtr agent, std::string request, Duration limit) {
    return abandonable_blocking([=]() -> Result<std::string> {
        return TRY(agent->exchange(request, std::chrono::ceil<std::chrono::milliseconds>(limit)));
    });
}

Result<std::vector<std::string>> parse_identities(std::string_view answer) {
    std::vector<std::string> blobs;
    WireReader in(answer);
    if (TRY(in.raw(1)).front() != identities_answer) return blobs;
    for (uint32_t left = TRY(in.number()); left > 0; --left) {
        const std::string_view blob = TRY(in.string());
        TRY(in.string());  // the comment
        if (blob.size() <= largest_identity) blobs.emplace_back(blob);
    }
    return blobs;
}

struct OpenAgent {
    AgentPtr agent;
    std::vector<std::string> identities;
};

Task<OpenAgent> open_agent(Duration limit) {
    const AgentPtr agent = CO_TRY(co_await abandonable_blocking([]() -> Result<AgentPtr> {
        auto connected = platform::SshAgent::connect();
        if (!connected && connected.error() == std::errc::permission_denied) {
            return fail(
                "the SSH agent that SSH_AUTH_SOCK names is another account's, or cannot be told; it is not used");
        }
        return std::make_shared<platform::SshAgent>(TRY(std::move(connected)));
    }));
    const std::string answer = CO_TRY(co_await exchange(agent, std::string(1, request_identities), limit));
    auto identities = CO_TRY(parse_identities(answer));
    co_return OpenAgent{agent, std::move(identities)};
}

struct StandInRun {
    int answer;
    std::string signing_request;  ///< Empty when libssh did not get that far.
};

/// The second of the requests that libssh wrote; the first asks for the identities.
std::string signing_request_of(std::string_view requests) {
    WireReader in(requests);
    return in.string() ? std::string(in.string().value_or("")) : "";
}

Task<StandInRun> run_with_stand_in(const Login& login, std::string_view identity, std::string_view signature) {
    auto ends = CO_TRY(platform::socket_pair());
    net::SocketStream stand_in = CO_TRY(net::SocketStream::adopt(std::move(ends.first)));
    WireWriter identities;
    identities.byte(identities_answer).number(1).string(identity).string("");
    CO_TRY(co_await stand_in.write(platform::frame_agent_message(identities.bytes())));
    if (!signature.empty()) CO_TRY(co_await stand_in.write(platform::frame_agent_message(signature)));
    CO_TRY(co_await stand_in.send_eof());

    const int answer = CO_TRY(co_await login.request([&](ssh_session session) {
        ssh_set_agent_socket(session, ends.second.get());
        const ScopeExit take_back([&] { ssh_set_agent_socket(session, SSH_INVALID_SOCKET); });
        return ssh_userauth_agent(session, login.username());
    }));

    ends.second = {};
    std::string requests;
    for (std::array<char, 4096> piece;;) {
        const size_t count = (co_await stand_in.read(piece)).value_or(0);
        if (count == 0) co_return StandInRun{answer, signing_request_of(requests)};
        requests.append(piece.data(), count);
    }
}

Task<AuthOutcome> offer(const Login& login, const AgentPtr& agent, std::string_view identity) {
    const StandInRun query = CO_TRY(co_await run_with_stand_in(login, identity, ""));
    if (query.signing_request.empty()) co_return login.outcome_of(query.answer);
    const std::string signature = CO_TRY(co_await exchange(agent, query.signing_request, login.limits.agent));
    if (!signature.starts_with(sign_response) || signature.size() > largest_identity) {
        co_return fail("the agent refused to sign");
    }
    const StandInRun signed_run = CO_TRY(co_await run_with_stand_in(login, identity, signature));
    co_return login.outcome_of(signed_run.answer);
}

}  // namespace

Task<AuthOutcome> agent_auth(const Login& login) {
    const auto [agent, identities] =
        CO_TRY(with_context(co_await open_agent(login.limits.agent), "failed listing SSH agent identities"));
    if (identities.empty()) co_return fail("SSH agent is running but has no loaded keys (run `ssh-add` first)");
    for (const std::string& identity : identities) {
        const Result<AuthOutcome> outcome = co_await offer(login, agent, identity);
        if (outcome && *outcome != AuthOutcome::rejected) co_return outcome;
        if (outcome) continue;
        log_warn(log_target, "SSH agent key signing attempt failed: {}", outcome.error());
        // After a time-out the late answer would be taken for that of the next request.
        const bool is_final = outcome.error().is_cancelled() || outcome.error().code() == std::errc::timed_out;
        if (is_final || login.transport.has_ended()) co_return with_context(outcome, "SSH agent authentication failed");
    }
    co_return AuthOutcome::rejected;
}

}  // namespace tessaron::ssh
