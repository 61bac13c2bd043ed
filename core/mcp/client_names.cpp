/*
 * Remembers, under one lock, the name and version given last and a bounded queue of sessions with
 * their own. An initialize request updates both; the lookups search the queue and fall back on the
 * last values, which also serves clients without a session.
 */
#include "mcp/client_names.h"

#include <algorithm>

#include "base/text.h"
#include "base/utf8.h"

namespace tessaron::mcp {
namespace {

constexpr size_t most_sessions = 128;
constexpr size_t longest_label = 256;

std::optional<std::string> client_label(const json::Value& client_info) {
    auto label = non_blank(json::as_text(json::member(client_info, "name")));
    if (!label) return std::nullopt;
    // The name "agent" with version "1.2" becomes "agent 1.2"; a version without a name gives no
    // label at all.
    if (const auto version = non_blank(json::as_text(json::member(client_info, "version")))) *label += ' ' + *version;
    // An agent names itself: control characters and direction marks would make the prompt and the audit show another
    // name than it gave, so they are written as escapes.
    return peer_text(*label, longest_label);
}

}  // namespace

void ClientNames::introduce(const json::Value& client_info, std::string_view session_id,
                            std::string_view protocol_version) {
    const auto label = client_label(client_info);
    const auto state = state_.lock();
    // A client without a name leaves the last name standing, though its protocol version still
    // replaces the last one.
    if (label) state->current_client_name = *label;
    state->current_protocol_version = protocol_version;
    if (session_id.empty()) return;

    auto& sessions = state->session_clients;
    // Removing the old entry first keeps each id in the queue once and moves it to the newest end.
    // It also means that a known session introduced again when 128 are held pushes out no other.
    std::erase_if(sessions, [&](const Session& session) { return session.id == session_id; });
    if (sessions.size() == most_sessions) sessions.pop_front();
    sessions.push_back({std::string(session_id), label.value_or(std::string(unknown)), std::string(protocol_version)});
}

std::string ClientNames::name_for(std::string_view session_id) const {
    const auto state = state_.lock();
    // A session that gave no name is found here as unknown, and does not borrow the last client's
    // name.
    const auto session = std::ranges::find(state->session_clients, session_id, &Session::id);
    return session == state->session_clients.end() ? state->current_client_name : session->client;
}

std::string ClientNames::protocol_version_for(std::string_view session_id) const {
    const auto state = state_.lock();
    const auto session = std::ranges::find(state->session_clients, session_id, &Session::id);
    return session == state->session_clients.end() ? state->current_protocol_version : session->protocol_version;
}

}  // namespace tessaron::mcp
