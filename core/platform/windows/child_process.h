#pragma once

#include <chrono>
#include <optional>

#include "platform/local_shells.h"
#include "platform/stream.h"
#include "platform/windows/win32.h"

namespace tessaron::platform::windows {

enum class PipeDirection { to_child, from_child };

/// Our end is overlapped, which an anonymous pipe cannot be; the child's is not, as children expect.
struct ChildPipe {
    Stream ours;
    Handle theirs;
};

IoResult<ChildPipe> create_child_pipe(PipeDirection direction);

/// The program and its arguments, quoted so that the child's C library splits them as they were.
std::wstring command_line(const LaunchCommand& command);

/// The one extended attribute that a child is started with.
struct StartAttribute {
    DWORD_PTR kind;
    void* value;
    SIZE_T size;
};

/// Starts the command and returns its process. With `output`, which the attribute must then list as inheritable, it
/// has no console window and writes there. It gets no other handle of ours.
IoResult<Handle> start_child(const LaunchCommand& command, const Path& folder, StartAttribute attribute,
                             HANDLE output = nullptr);

/// What a short command prints, or nothing when it cannot start, fails, or falls silent for `limit`.
std::optional<std::string> capture_output(const LaunchCommand& command, std::chrono::milliseconds limit);

}  // namespace tessaron::platform::windows
