#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/enum_names.h"

namespace tessaron::sftp {

enum class TransferDirection { upload, download };
constexpr auto enum_names(TransferDirection) {
    return names("upload", "download");
}

enum class TransferStatus { queued, running, paused, completed, failed, cancelled };
constexpr auto enum_names(TransferStatus) {
    return names("queued", "running", "paused", "completed", "failed", "cancelled");
}

/// One file on its way, as it is reported. Its last report is "completed", "failed" or "cancelled".
struct TransferTask {
    std::string task_id;
    std::string session_id;
    TransferDirection direction = TransferDirection::upload;
    std::string local_path;
    std::string remote_path;
    std::string file_name;
    uint64_t bytes_transferred = 0;  ///< Includes what was kept from an interrupted attempt.
    uint64_t total_bytes = 0;        ///< 0 when unknown.
    uint64_t speed_bps = 0;
    TransferStatus status = TransferStatus::queued;
    std::optional<std::string> error;

    void keys(auto& key) {
        key("taskId", task_id);
        key("sessionId", session_id);
        key("direction", direction);
        key("localPath", local_path);
        key("remotePath", remote_path);
        key("fileName", file_name);
        key("bytesTransferred", bytes_transferred);
        key("totalBytes", total_bytes);
        key("speedBps", speed_bps);
        key("status", status);
        key("error", error);
    }
};

/// Called from any thread, for one task in order. It must not block.
using TransferProgressSink = std::function<void(const TransferTask&)>;

}  // namespace tessaron::sftp
