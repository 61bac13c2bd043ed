#include "diagnostics/app_log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>

#include "base/clock.h"
#include "base/files.h"
#include "base/log.h"
#include "base/product.h"
#include "base/utf8.h"
#include "diagnostics/crash_report.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/machine.h"
#include "safety/redact.h"

namespace tessaron {
namespace {

constexpr uint64_t rotation_size = uint64_t{2} << 20;

struct Log {
    const Path folder;
    std::recursive_mutex mutex;  ///< recursive, for a thread that faults while it writes a line
    bool refused = false;        ///< whether it was said that its folder is no place to write in
};

/// Never destroyed: threads may still log while the process exits.
std::atomic<Log*> active_log = nullptr;

void rotate_if_full(const Path& file) {
    const auto status = platform::file_status(file);
    if (status && status->size >= rotation_size) std::ignore = platform::replace_file(file, Path(file) += ".1");
}

void append_record(LogLevel level, std::string_view target, std::string_view message) {
    constexpr std::array level_names{"ERROR", "WARN", "INFO"};
    append_log_line(level_names[std::to_underlying(level)], fmt::format("[{}] {}", target, message));
}

}  // namespace

Path logs_folder(const Path& data_dir) {
    return data_dir / "logs";
}

void init_logging(const Path& data_dir, bool portable) {
    static std::once_flag started;
    std::call_once(started, [&] {
        active_log = new Log{logs_folder(data_dir)};
        install_panic_hook();
    });
    append_log_line("INFO", fmt::format("{} v{} started (os={}, arch={}, portable={})", product::name, product::version,
                                        platform::os_name(), platform::architecture_name(), portable));
    set_log_sink(append_record);
}

std::optional<Path> active_logs_folder() {
    const Log* log = active_log;
    return log ? std::optional(log->folder) : std::nullopt;
}

void append_log_line(std::string_view level, std::string_view message) {
    Log* log = active_log;
    if (!log) return;
    std::string text = diagnostics_redact(utf8_lossy(message));
    std::ranges::replace_if(text, [](char c) { return c == '\r' || c == '\n'; }, ' ');

    const std::lock_guard lock(log->mutex);
    if (!platform::create_folders(log->folder, platform::Access::owner_only)) return;
    // Nothing is renamed or written in a folder that others may change: they could have put a link under the log's
    // name. The log cannot hold why it is silent, so that goes to the standard error, once.
    if (const auto folder = open_folder_for_writing(log->folder); !folder) {
        if (!std::exchange(log->refused, true)) fmt::print(stderr, "Not writing the log: {}\n", folder.error());
        return;
    }
    const Path path = log->folder / log_file_name;
    rotate_if_full(path);
    // One that others could read before, as an older program's, is made anew: they may hold it open still.
    auto file = open_private_for_append(path);
    if (file) std::ignore = file->write(fmt::format("[{}] [{}] {}\n", rfc3339(), level, text));
}

}  // namespace tessaron
