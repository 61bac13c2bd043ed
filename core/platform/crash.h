#pragma once

#include <string>
#include <string_view>

namespace tessaron::platform {

/// The calling thread's stack, one frame per line, without a final line break.
std::string stack_trace();

/// Is told what went wrong, for example "SIGSEGV (Segmentation fault)", on the thread that faulted.
using FaultHandler = void (*)(std::string_view description);

/// Runs `handler` on the process's first fatal fault (a bad memory access, an illegal instruction, an abort), then lets
/// the fault take the course that it had before. The process is damaged by then: a handler that faults again or hangs
/// is cut short, and the process still ends. Call it once.
void install_fault_handler(FaultHandler handler);

}  // namespace tessaron::platform
