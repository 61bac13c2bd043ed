#pragma once

#include <atomic>
#include <string>

#include "base/json.h"
#include "base/task.h"
#include "mcp/calls_in_flight.h"

namespace tessaron::mcp {

struct McpService;

/// Where a call has got to, for the progress that its client may have asked for.
enum class CallStage { preparing, awaiting_approval, running };

/// A tools/call request.
struct McpToolCall {
    std::string client_name;
    std::string tool;              ///< as given; empty when the request names none
    const json::Value& arguments;  ///< of any type
    std::atomic<CallStage>* stage = nullptr;
    /// Where the client's cancellation comes, for a request that it can cancel.
    const CallsInFlight::Entry* cancellation = nullptr;
};

/// Judges, runs and audits one call, and gives its MCP result. Every refusal and failure is a result with `isError`.
/// The client's cancellation withdraws a question to the user and stops a running tool, except one that changes
/// remote files, which finishes; either way the call is audited. Cancelling the task ends a wait for approval, but a
/// tool that has started finishes and is audited.
Async<json::Value> mcp_call_tool(McpService& service, const McpToolCall& call);

}  // namespace tessaron::mcp
