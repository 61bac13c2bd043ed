#include "mcp/tool_call.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/utf8.h"
#include "base/uuid.h"
#include "mcp/jsonrpc.h"
#include "mcp/local_places.h"
#include "mcp/same_server.h"
#include "mcp/tool_classes.h"
#include "mcp/tools/call_summary.h"
#include "mcp/tools/results.h"
#include "mcp/tools/tool.h"
#include "platform/known_folders.h"
#include "safety/command_risk.h"
#include "safety/own_places.h"
#include "sftp/contents.h"
#include "sftp/remote_files.h"
#include "storage/host_store.h"
#include "storage/known_host_store.h"

namespace tessaron::mcp {
namespace {

/// What the entry of a call says until its outcome follows; alone, it tells that the program ended during the call.
constexpr std::string_view started_text =
    "started; its outcome follows in an entry of the same id, and without one the program ended before the call did";

CoreError audit_unavailable(const CoreError& cause) {
    return CoreError(
        fmt::format("[AUDIT_UNAVAILABLE] The audit log cannot be written ({}), so the call was not run. Next step: "
                    "Ask the user to check the disk and the data folder of Tessaron before retrying.",
                    cause.chain()));
}

/// One call on its way from the request to the audit log.
class CallInProgress {
public:
    CallInProgress(McpService& service, const McpToolCall& call)
        : service_(service),
          call_(call),
          arguments_(call.arguments),
          tool_(find_tool(call.tool)),
          target_(resolve_target(service.core, tool_ ? tool_->addressing : Addressing::none, arguments_)) {}

    Async<json::Value> answer() {
        auto outcome = co_await reserve_audit();
        if (outcome) outcome = co_await judge_and_run();
        co_await audit(outcome);
        if (outcome) co_return shape(*std::move(outcome));
        // An error may quote what a server said at length, and is masked as a result is.
        const std::string error = masked(std::string(first_bytes(outcome.error().chain(), 64 << 10)));
        co_return tool_text_result(
            refusal_code_ ? format_coded_error(*refusal_code_, error) : classify_tool_error(call_.tool, error), true);
    }

private:
    /// A call whose entry could not be written is not made: the log is what tells the user what agents have done.
    Task<json::Object> reserve_audit() {
        auto reserved = co_await blocking([&] { return service_.audit_log.reserve(); });
        if (!reserved) {
            log_error("tessaron_core::mcp", "refused MCP tool={}: the audit log cannot be written: {}", call_.tool,
                      reserved.error());
            co_return fail(audit_unavailable(reserved.error()));
        }
        reservation_ = *std::move(reserved);
        co_return json::Object();
    }

    Task<json::Object> judge_and_run() {
        co_await find_same_server(service_.core, target_);
        // No denial depends on the details, so a denied call reads nothing, here or on the host: not even the look
        // for the data folder there, which may run a command.
        CO_TRY(judge(request_for({})));
        co_await learn_own_places();
        auto prepared = co_await prepare();
        if (!prepared) {
            // The user is not asked about a call that cannot run, and it is logged as refused, whatever the policy.
            risk_level_ = McpRiskLevel::medium;
            co_return fail(prepared.error());
        }
        co_await learn_own_places_through(prepared->judged);
        // A call cancelled before it gets here asks nobody.
        const bool asked = !is_cancelled_by_client();
        const auto authorized =
            asked
                ? co_await until_client_cancels(authorize(request_for(std::move(prepared->judged)), prepared->preview))
                : Result<void>(fail("cancelled"));
        // An approval that comes with the cancellation, or a call allowed at once that was cancelled meanwhile, does
        // not run either.
        if (is_cancelled_by_client()) {
            decision_ = "cancelled";
            co_return fail("MCP call '{}' was {} {}", call_.tool, cancelled_by(),
                           asked && !authorized ? "while it waited for approval" : "before it ran");
        }
        CO_TRY(authorized);
        CO_TRY(co_await check_cancelled());
        CO_TRY(co_await record_start());
        // Before it runs, so that a call made while this one still runs knows of them too.
        service_.servers_secret_copies.add(copy_names(), secret_copies_, secret_copies_unknown_);
        set_stage(CallStage::running);
        // A quick change to remote files is not left half made; anything else, transfers included, stops when its
        // client gives up on it.
        const bool finishes = is_sftp_write_tool(call_.tool) && call_.tool != "sftp_upload";
        auto ran = co_await shielded(finishes ? prepared->run() : until_client_cancels(prepared->run()));
        if (!ran && ran.error().is_cancelled()) {
            // What the tool could tell of what it left, a command that may still run above all, is kept.
            const bool plain = ran.error().chain() == CoreError::cancelled().chain();
            co_return fail("the call was {} while it ran{}", cancelled_by(),
                           plain ? "" : fmt::format(" ({})", ran.error().chain()));
        }
        co_return ran;
    }

    bool is_cancelled_by_client() const { return call_.cancellation && call_.cancellation->is_cancelled(); }

    /// Who gave the call up: its client, or this program, and why.
    std::string cancelled_by() const {
        const auto given_up = call_.cancellation ? call_.cancellation->given_up() : std::nullopt;
        return given_up ? fmt::format("given up ({})", *given_up) : std::string("cancelled by its client");
    }

    template <class T>
    Task<T> until_client_cancels(Task<T> task) const {
        if (!call_.cancellation) return task;
        return until(call_.cancellation->cancelled(), std::move(task));
    }

    void set_stage(CallStage stage) const {
        if (call_.stage) call_.stage->store(stage);
    }

    /// The entry is on the disk before the call runs, so that a call leaves one however it ends, even with the program.
    Task<void> record_start() {
        McpAuditEntry started = entry_for(fail("{}", started_text));
        started.timestamp_ms = unix_millis();
        const auto written =
            co_await blocking([&] { return service_.audit_log.append_started(started, *reservation_); });
        if (written) co_return ok();
        log_error("tessaron_core::mcp", "refused MCP tool={}: its audit entry cannot be written: {}", call_.tool,
                  written.error());
        co_return fail(audit_unavailable(written.error()));
    }

    Task<PreparedCall> prepare() {
        if (!tool_) co_return fail("unknown MCP tool: '{}'", call_.tool);
        // The tools that work on an open session count on it from the start.
        if (target_.error && tool_->addressing == Addressing::session) co_return fail(*target_.error);
        PreparedCall prepared = CO_TRY(co_await tool_->prepare(context_));
        if (target_.error) co_return fail(*target_.error);
        // Relative paths are judged from the home folder, which the SFTP channel that the call will use can tell.
        const bool writes = prepared.judged.path || !prepared.judged.other_paths.empty();
        // So are the scripts that a command runs by their path. A server may serve one channel only, so the files
        // are opened only when there is such a script.
        // And the files that the command, or an earlier one on the server, wrote from a store of credentials.
        const bool exec = is_exec_tool(call_.tool) && target_.session;
        const CommandRiskAnalysis first = exec ? first_reading(prepared.judged) : CommandRiskAnalysis();
        const bool reads_scripts = !first.unread_scripts.empty();
        const bool copies =
            exec && (!first.secret_copies.empty() || service_.servers_secret_copies.holds(copy_names(), key_known()));
        if ((writes || reads_scripts || copies) && target_.session && target_.home_dir.empty()) {
            const std::string home = co_await sftp::home_folder(target_.session->files());
            if (home.starts_with('/')) target_.home_dir = home;
        }
        if (reads_scripts) co_await read_scripts(prepared.judged);
        if (prepared.judged_scripts) *prepared.judged_scripts = prepared.judged.scripts;
        if (is_exec_tool(call_.tool)) {
            prepared.judged.secret_copies = service_.servers_secret_copies.of(copy_names(), key_known());
        }
        if (prepared.preview.empty()) prepared.preview = call_.tool;
        audited_ = prepared.audited;
        co_return prepared;
    }

    /// The scripts that the command runs by their path, read from the server so that they are rated with it. One that
    /// cannot be read, or is larger than any script worth reading, stays not seen through.
    /// What the server's copies of secrets are kept under: its address, and the key that it was trusted with, which
    /// is the same under every name and port that reach it.
    std::vector<std::string> copy_names() const {
        std::vector<std::string> names{target_.server};
        if (const auto known = trusted_key()) names.push_back("key " + known->fingerprint);
        return names;
    }

    std::optional<KnownHostRecord> trusted_key() const {
        if (target_.protocol != HostProtocol::ssh || target_.address.empty()) return std::nullopt;
        return find_known_host(service_.core.storage(), target_.address, target_.port);
    }

    /// Whether the server's key tells it apart; one not reached yet, or by no SSH, is told only by its address.
    bool key_known() const { return target_.protocol != HostProtocol::ssh || trusted_key().has_value(); }

    CommandRiskAnalysis first_reading(const McpPolicyRequest& judged) const {
        const CommandPlace place{target_.home_dir, judged.cwd, false, call_.tool == "ssh_exec_script"};
        return analyze_command_risk(judged.command, place);
    }

    Async<> read_scripts(McpPolicyRequest& judged) {
        constexpr size_t longest_script = 256 * 1024;
        for (const std::string& path : first_reading(judged).unread_scripts) {
            auto text = co_await with_timeout(10s, sftp::remote_read_bytes(target_.session->files(), path),
                                              "reading a script timed out");
            if (text && text->size() <= longest_script) judged.scripts.emplace(path, *std::move(text));
        }
    }

    /// On this machine the program's own files are the server's too. Any other server may be this machine reached
    /// another way, or share its home folder: one that shows the data folder is judged as this machine is, and every
    /// other where a path or a name of the program's own names them.
    Async<> learn_own_places() {
        const Path& data_dir = service_.core.storage().data_dir;
        if (is_this_machine(target_)) {
            if (own_reach_ == OwnPlaceReach::here && !own_places_.empty() && !shown_at_) co_return;
            own_places_ = co_await blocking([&] { return find_own_places(data_dir); });
            own_reach_ = OwnPlaceReach::here;
            shown_at_.reset();
            co_return;
        }
        // The server's files are read once for each session a call is judged on.
        if (!own_places_.empty() && probed_ == target_.session && probed_server_ == target_.server) co_return;
        probed_ = target_.session;
        probed_server_ = target_.server;
        shown_at_ = service_.servers_showing_data_folder.find(target_.server);
        if (!shown_at_ && target_.session && service_.servers_showing_data_folder.first_look(target_.session->id())) {
            shown_at_ = co_await look_for_data_folder(service_, *target_.session, target_.label, target_.host_id);
            if (shown_at_) service_.servers_showing_data_folder.add(target_.server, *shown_at_);
        }
        own_reach_ = shown_at_ ? OwnPlaceReach::here : OwnPlaceReach::named;
        own_places_ = co_await blocking([&] {
            return shown_at_ ? find_own_places_shown_at(data_dir, *shown_at_) : find_own_places_elsewhere(data_dir);
        });
    }

    /// On a server that may be this machine, what the call names is judged by what it is here as well: a bind mount,
    /// a link or a hard link of the program's own files reaches them as their names do, however it is spelt.
    Async<> learn_own_places_through(const McpPolicyRequest& judged) {
        through_.clear();
        if (own_reach_ != OwnPlaceReach::here || !(is_this_machine(target_) || shown_at_)) co_return;
        std::vector<std::string> named;
        if (judged.path && call_.tool != "sftp_download") named.push_back(*judged.path);
        std::ranges::copy(judged.other_paths, std::back_inserter(named));
        std::ranges::copy(judged.read_paths, std::back_inserter(named));
        if (is_exec_tool(call_.tool)) {
            const auto add_words = [&](std::string_view command) {
                std::ranges::copy(command_path_words(command), std::back_inserter(named));
            };
            add_words(judged.command);
            std::ranges::for_each(judged.other_commands, add_words);
            for (const auto& [path, script] : judged.scripts) add_words(script);
        }
        // Relative paths lead from the server's home, which its SFTP tells. A server that serves one channel at a
        // time would give its only one to the files and refuse the command: there the home is taken to be this
        // machine's, as it is when the SFTP cannot tell.
        const bool relative = std::ranges::any_of(named, [](const std::string& text) {
            return !text.empty() && !text.starts_with('/') && !text.starts_with('~') && !text.starts_with('-');
        });
        if (relative && (target_.home_dir.empty() || target_.home_dir == "/") && target_.session &&
            !target_.session->connection()->refuses_channels()) {
            const std::string home = co_await sftp::home_folder(target_.session->files());
            if (home.starts_with('/')) target_.home_dir = home;
        }
        const Path& data_dir = service_.core.storage().data_dir;
        const std::string target_home = target_.home_dir;
        const std::optional<std::string> cwd = judged.cwd;
        through_ = co_await blocking([&] {
            std::string home = target_home;
            if (home.empty() || home == "/") {
                home = platform::path_to_utf8(platform::known_folder(platform::KnownFolder::home).value_or(Path("/")));
            }
            const std::string from = cwd && cwd->starts_with('/') ? *cwd : home;
            std::vector<std::string> absolute;
            for (const std::string& text : named) {
                if (text == "~" || text.starts_with("~/")) {
                    absolute.push_back(home + '/' + text.substr(1));
                } else if (text.starts_with('/')) {
                    absolute.push_back(text);
                } else if (!text.starts_with('~') && !text.starts_with('-')) {
                    absolute.push_back(from + '/' + text);
                }
            }
            return find_own_places_through(absolute, data_dir);
        });
    }

    McpPolicyRequest request_for(McpPolicyRequest details) const {
        details.tool = call_.tool;
        details.target = target_;
        details.own_places = own_places_;
        details.own_places.insert(details.own_places.end(), through_.begin(), through_.end());
        details.own_reach = own_reach_;
        return details;
    }

    /// Fails when the policy denies the call.
    Result<McpPolicyDecision> judge(const McpPolicyRequest& request) {
        McpPolicyDecision decision = evaluate_tool_policy(request, settings_->mcp);
        risk_level_ = decision.risk_level;
        secret_copies_ = decision.secret_copies;
        secret_copies_unknown_ = decision.secret_copies_unknown;
        if (decision.outcome != McpPolicyOutcome::deny) return decision;
        log_warn("tessaron_core::mcp", "MCP policy denied tool={} client={} host={}: {}", call_.tool, call_.client_name,
                 target_.label, decision.message);
        return fail("{}", decision.message);
    }

    Task<void> authorize(McpPolicyRequest request, std::string_view preview) {
        const McpPolicyDecision decision = CO_TRY(judge(request));
        if (decision.outcome == McpPolicyOutcome::allow) {
            decision_ = "allow";
            co_return ok();
        }
        const ApprovalRequest question{call_.client_name, request, decision, preview};
        set_stage(CallStage::awaiting_approval);
        const ApprovalOutcome approval = co_await service_.approvals.request_tool_approval(question);
        decision_ = approval.decision;
        approval_scope_ = approval.scope;
        refusal_code_ = approval.refusal_code;
        if (approval.refusal) co_return fail("{}", *approval.refusal);
        co_return co_await judge_again(std::move(request), decision);
    }

    /// The host may have been changed while the user was asked, as by saving it with another server's address. The
    /// call is judged again against the host as it is now, runs only where that allows it, and is logged as run there.
    /// What the user approved was the call on the host as it was: on another server, or rated higher now, it asks
    /// again by being refused.
    Task<void> judge_again(McpPolicyRequest request, const McpPolicyDecision& approved) {
        ResolvedTarget now = resolve_target(service_.core, tool_->addressing, arguments_);
        co_await find_same_server(service_.core, now);
        const bool moved = now.label != target_.label || now.server != target_.server ||
                           now.error.has_value() != target_.error.has_value();
        if (!moved) now.home_dir = target_.home_dir;
        target_ = std::move(now);
        co_await learn_own_places();
        if (own_reach_ != OwnPlaceReach::here) through_.clear();
        request.target = target_;
        request.own_places = own_places_;
        request.own_places.insert(request.own_places.end(), through_.begin(), through_.end());
        request.own_reach = own_reach_;
        const auto settings = service_.core.storage().settings.read();
        if (is_exec_tool(call_.tool))
            request.secret_copies = service_.servers_secret_copies.of(copy_names(), key_known());
        const McpPolicyDecision decision = evaluate_tool_policy(request, settings->mcp);
        raise_to(risk_level_, decision.risk_level);
        secret_copies_ = decision.secret_copies;
        secret_copies_unknown_ = decision.secret_copies_unknown;
        if (decision.outcome == McpPolicyOutcome::deny) {
            decision_ = "denied";
            log_warn("tessaron_core::mcp", "MCP policy denied tool={} client={} host={} after its approval: {}",
                     call_.tool, call_.client_name, target_.label, decision.message);
            co_return fail("{}", decision.message);
        }
        const bool stricter = decision.risk_level > approved.risk_level ||
                              (decision.production && !approved.production) || (decision.opaque && !approved.opaque);
        if (decision.outcome == McpPolicyOutcome::ask && (moved || stricter)) {
            decision_ = "denied";
            co_return fail(
                "MCP tool '{}' on '{}' was not run: the host was changed while the call waited for approval, so the "
                "approval does not cover it; call again to ask the user about the host as it is now",
                call_.tool, target_.label);
        }
        co_return ok();
    }

    McpAuditEntry entry_for(const Result<json::Object>& outcome) const {
        return {.id = entry_id_,
                .tool = call_.tool,
                .summary = audited_.empty() ? call_summary_text(call_.tool, arguments_) : audited_,
                .ok = outcome.has_value(),
                .error = outcome ? std::nullopt : std::optional(outcome.error().chain()),
                .duration_ms = stopwatch_.millis(),
                .client_name = call_.client_name,
                .host_id = target_.host_id,
                .host_label = target_.label,
                .risk_level = std::string(enum_name(risk_level_)),
                .decision = decision_,
                .approval_scope = approval_scope_};
    }

    Async<> audit(const Result<json::Object>& outcome) {
        return service_.audit(entry_for(outcome), std::exchange(reservation_, std::nullopt));
    }

    bool redacts() const { return (!tool_ || tool_->redacted) && settings_->mcp.redact_output_secrets; }

    /// What the agent is given of a result's strings, with the saved secrets and every form of a secret masked.
    void mask(json::Value& value) const {
        if (!redacts()) return;
        const auto saved = known_saved_secrets(service_.core.storage());
        std::vector<std::string_view> known;
        for (const Secret& secret : *saved) known.push_back(secret.text());
        redact_json_strings(value, known);
    }

    std::string masked(std::string text) const {
        json::Value value(std::move(text));
        mask(value);
        return std::string(std::string_view(value.get_string()));
    }

    json::Value shape(json::Value result) const {
        mask(result);
        // Room for the members added below.
        const bool cut = fit_tool_value(result, longest_tool_result - (64 << 10));
        annotate_tool_result(result.get_object(), target_.label);
        if (cut) mark_truncated(result.get_object());
        return tool_success(std::move(result));
    }

    const Stopwatch stopwatch_;
    /// The entry written before the call runs and the one of its outcome share it.
    const std::string entry_id_ = new_uuid();
    McpService& service_;
    const McpToolCall& call_;
    const Arguments arguments_;
    const Tool* const tool_;
    ResolvedTarget target_;  ///< Its home folder may be learnt before the call is judged.
    const ToolContext context_{service_, service_.core, arguments_, target_};
    const std::shared_ptr<const AppSettings> settings_ = service_.core.storage().settings.read();

    McpRiskLevel risk_level_ = McpRiskLevel::medium;
    std::string decision_ = "denied";
    std::optional<std::string> approval_scope_;
    std::optional<std::string_view> refusal_code_;
    std::optional<McpAuditReservation> reservation_;
    std::vector<std::string> own_places_;
    /// The program's own files as the call's paths show them on this machine (`find_own_places_through`).
    std::vector<std::string> through_;
    OwnPlaceReach own_reach_ = OwnPlaceReach::named;
    /// Where a server that is not known to be this machine showed its data folder.
    std::optional<std::string> shown_at_;
    /// What the command writes from a store of credentials, as its last judgement found.
    std::vector<std::string> secret_copies_;
    bool secret_copies_unknown_ = false;
    SshSessionPtr probed_;
    std::string probed_server_;
    /// The command as it runs, once the call has been prepared.
    std::string audited_;
};

}  // namespace

Async<json::Value> mcp_call_tool(McpService& service, const McpToolCall& call) {
    CallInProgress progress(service, call);
    co_return co_await progress.answer();
}

}  // namespace tessaron::mcp
