#pragma once

#include <cstdint>

#include "base/result.h"

namespace tessaron::sftp {

/// The status codes of SFTP version 3.
enum class Status : uint32_t {
    ok,
    end_of_file,
    no_such_file,
    permission_denied,
    failure,
    bad_message,
    no_connection,
    connection_lost,
    unsupported,
};

/// An error with that status, in the words of `message` unless it is empty.
CoreError status_error(Status status, std::string_view message = {});

bool has_status(const CoreError& error, Status status);

template <class T>
bool failed_with(const Result<T>& result, Status status) {
    return !result && has_status(result.error(), status);
}

/// Whether the channel broke, so that the same request may succeed on a fresh one.
bool is_transient_sftp_error(const CoreError& error);

}  // namespace tessaron::sftp
