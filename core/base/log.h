#pragma once

#include <fmt/format.h>

#include <exception>
#include <string_view>

namespace tessaron {

enum class LogLevel { error, warn, info };

/// Where log records and escaped exceptions go. Until they are set, records are dropped and exceptions are printed to
/// standard error.
using LogSink = void (*)(LogLevel level, std::string_view target, std::string_view message);
using ExceptionSink = void (*)(std::string_view description);
void set_log_sink(LogSink sink);
void set_exception_sink(ExceptionSink sink);

void log_record(LogLevel level, std::string_view target, std::string_view message);

/// Reports an exception that escaped from a task.
void report_exception(const std::exception_ptr& exception);

template <class... Args>
void log_error(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    log_record(LogLevel::error, target, fmt::format(format, std::forward<Args>(args)...));
}

template <class... Args>
void log_warn(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    log_record(LogLevel::warn, target, fmt::format(format, std::forward<Args>(args)...));
}

template <class... Args>
void log_info(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    log_record(LogLevel::info, target, fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace tessaron
