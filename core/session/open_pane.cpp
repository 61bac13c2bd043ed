#include "session/open_pane.h"

#include "base/async.h"
#include "session/session_registry.h"
#include "terminal/pane_registry.h"
#include "terminal/recording/recorder.h"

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

PaneSinks with_recorder(PaneSinks sinks, Recorder& recorder) {
    sinks.output = [show = std::move(sinks.output), &recorder](Pane& pane, std::string_view bytes) {
        recorder.record_output(pane.id(), bytes);
        show(pane, bytes);
    };
    sinks.closed = [report = std::move(sinks.closed), &recorder](Pane& pane, CloseReason reason) {
        recorder.end_pane(pane.id());
        report(pane, std::move(reason));
    };
    return sinks;
}

/// When the recording cannot start, the pane opens without it.
Async<> record_automatically(TessaronCore& core, const Session& session, const std::string& pane_id,
                             TerminalSize size) {
    if (!core.storage().settings.read()->auto_record_sessions) co_return;
    const std::string& title = core.sessions().get_ssh_session(session.id()) ? session.host_label() : session.id();
    std::ignore = co_await blocking([&] { return core.recorder().start_recording(pane_id, title, size); });
}

}  // namespace

Task<void> open_shell_pane_core(TessaronCore& core, std::string session_id, std::string pane_id, TerminalSize size,
                                PaneSinks sinks) {
    const SessionPtr session = CO_TRY(core.sessions().get_session(session_id));
    if (session->reopens_device()) CO_TRY(co_await core.panes().vacate(pane_id));
    PaneStreamPtr stream = CO_TRY(co_await session->open_pane_stream(size.usable()));
    CO_TRY(co_await core.panes().vacate(pane_id));

    co_await record_automatically(core, *session, pane_id, size);
    sinks = with_recorder(std::move(sinks), core.recorder());
    if (session->triggers()) sinks = with_login_triggers(std::move(sinks), *session->triggers());
    const auto pane = std::make_shared<Pane>(std::move(pane_id), session_id, std::move(stream));
    core.panes().start(pane, std::move(sinks));
    // A disconnect that came meanwhile could not yet find this pane.
    if (!core.sessions().get_session(session_id)) pane->close();
    session->send_startup_command(*pane);
    co_return ok();
}

}  // namespace tessaron
