#include "session/open_pane.h"

#include "session/session_registry.h"
#include "terminal/pane_registry.h"

namespace tessaron {
namespace {

PaneSinks with_login_triggers(PaneSinks sinks, const SessionTriggerContext& context) {
    sinks.output = [show = std::move(sinks.output), triggers = std::make_shared<PaneTriggers>(context)](
                       Pane& pane, std::string_view bytes) {
        if (auto reply = triggers->match(bytes)) pane.write_later(*std::move(reply));
        show(pane, bytes);
    };
    return sinks;
}

}  // namespace

Task<void> open_shell_pane_core(TessaronCore& core, std::string session_id, std::string pane_id, TerminalSize size,
                                PaneSinks sinks) {
    const SessionPtr session = CO_TRY(core.sessions().get_session(session_id));
    if (session->reopens_device()) CO_TRY(co_await core.panes().vacate(pane_id));
    PaneStreamPtr stream = CO_TRY(co_await session->open_pane_stream(size.usable()));
    CO_TRY(co_await core.panes().vacate(pane_id));

    if (session->triggers()) sinks = with_login_triggers(std::move(sinks), *session->triggers());
    const auto pane = std::make_shared<Pane>(std::move(pane_id), session_id, std::move(stream));
    core.panes().start(pane, std::move(sinks));
    // A disconnect that came meanwhile could not yet find this pane.
    if (!core.sessions().get_session(session_id)) pane->close();
    session->send_startup_command(*pane);
    co_return ok();
}

}  // namespace tessaron
