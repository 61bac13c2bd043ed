/*
 * Provides the default route for terminal output, as an ordinary event.
 */
#include "shell/shell.h"

#include "base/base64.h"
#include "base/record.h"

namespace tessaron {
namespace {

struct TerminalDataEvent {
    std::string_view pane_id;
    std::string data_b64;

    void keys(auto& key) {
        key("paneId", pane_id);
        // Base64, since raw output may be invalid UTF-8, which JSON text cannot carry.
        key("dataB64", data_b64);
    }
};

}  // namespace

void Shell::emit_output(std::string_view pane_id, std::string_view bytes) {
    emit("terminal-data", json::to_text(TerminalDataEvent{pane_id, base64_encode(bytes)}));
}

}  // namespace tessaron
