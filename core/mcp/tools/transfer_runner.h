#pragma once

#include "mcp/service.h"
#include "sftp/transfer/service.h"

namespace tessaron::mcp {

using TransferStarter = std::function<Task<sftp::SftpService::TaskIds>(sftp::TransferProgressSink)>;

/// Starts transfers in the user's queue and waits for their end, giving the counts and each task's last record. What
/// has not ended after ten minutes is cancelled.
Task<json::Object> run_mcp_file_transfer(McpService& service, TransferStarter start);

}  // namespace tessaron::mcp
