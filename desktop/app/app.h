#pragma once

#include <memory>
#include <optional>

#include "base/job.h"
#include "base/pending_prompts.h"
#include "base/record.h"
#include "base/task.h"
#include "shell/shell.h"

namespace tessaron {

class TessaronCore;
struct CoreStorage;
namespace cloud {
class MakerAccount;
struct MakerServices;
}  // namespace cloud
namespace mcp {
class McpHttpRuntime;
struct McpService;
}  // namespace mcp

struct StartOptions {
    /// Used instead of the portable or per-user data folder.
    std::optional<Path> data_dir;
    /// For tests: the origin of a server that stands in for the maker's services and the release list.
    std::optional<std::string> services_origin;
    /// What a second start of the program on the same data folder brings forward.
    WindowOptions main_window{.label = "main", .page = "index.html"};
};

/// The state that every command shares.
class App {
public:
    /// Chooses the data folder, starts the log, opens the core and starts the background tasks. A failure has been
    /// reported by the time it is returned: in the log, as a crash report and on standard error.
    static Result<std::unique_ptr<App>> start(Shell& shell, const StartOptions& options);
    /// Whether the program that holds the data folder has been asked to show its window, and has done so. A second
    /// start then has nothing more to do.
    static bool hand_over(const StartOptions& options);
    ~App();

    TessaronCore& core() { return *core_; }
    CoreStorage& storage();
    mcp::McpService& mcp_service() { return *mcp_service_; }
    /// To be restarted whenever the settings have been saved or replaced.
    mcp::McpHttpRuntime& mcp_endpoint() { return *mcp_endpoint_; }
    const cloud::MakerServices& maker_services() const { return *maker_services_; }
    cloud::MakerAccount& maker_account() { return *maker_account_; }
    Shell& shell() { return shell_; }
    /// The assistant's streams that the user may stop, by the page's id.
    PendingPrompts<bool>& ai_stream_stops() { return ai_stream_stops_; }
    /// Whether the data folder is the one beside the program.
    bool is_portable() const { return portable_; }

    template <class Payload = std::nullptr_t>
    void emit(std::string_view event, const Payload& payload = nullptr) {
        shell_.emit(event, json::to_text(payload));
    }

    /// A callback for the core that emits whatever record it is given as `event`.
    auto sink(std::string_view event) {
        return [this, event](const auto& payload) { emit(event, payload); };
    }

    /// The clean-up at exit.
    Async<> shutdown();

private:
    App(Shell& shell, std::unique_ptr<TessaronCore> core, bool portable, const StartOptions& options);

    Shell& shell_;
    std::unique_ptr<TessaronCore> core_;
    const bool portable_;
    std::unique_ptr<mcp::McpService> mcp_service_;
    std::unique_ptr<mcp::McpHttpRuntime> mcp_endpoint_;
    std::unique_ptr<cloud::MakerServices> maker_services_;
    std::unique_ptr<cloud::MakerAccount> maker_account_;
    Job usage_ping_;
    Job handovers_;
    PendingPrompts<bool> ai_stream_stops_;
};

}  // namespace tessaron
