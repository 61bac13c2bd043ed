/*
 * Two process-wide function pointers, held in atomics so that threads can set and call them
 * without a lock, receive log records and exceptions that left a task. The exception sink starts
 * as a printer, so failures show before any setup; the log sink starts as null, which drops
 * records.
 */
#include "base/log.h"

#include <atomic>
#include <cstdio>

namespace tessaron {
namespace {

void print_exception(std::string_view description) {
    std::fputs(fmt::format("a task failed unexpectedly: {}\n", description).c_str(), stderr);
}

std::atomic<LogSink> log_sink = nullptr;
std::atomic<ExceptionSink> exception_sink = print_exception;

}  // namespace

void set_log_sink(LogSink sink) {
    log_sink = sink;
}

void set_exception_sink(ExceptionSink sink) {
    exception_sink = sink;
}

void log_record(LogLevel level, std::string_view target, std::string_view message) {
    // One load into a local keeps the null test and the call on the same pointer, even when
    // another thread swaps the sink in between.
    if (const LogSink sink = log_sink) sink(level, target, message);
}

void report_exception(const std::exception_ptr& exception) {
    // An exception_ptr hides its type, so it is thrown again and sorted by handler.
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& error) {
        exception_sink.load()(error.what());
    } catch (const char* text) {
        exception_sink.load()(text ? text : "non-string panic payload");
    } catch (const std::string& text) {
        exception_sink.load()(text);
    } catch (std::string_view text) {
        exception_sink.load()(text);
    } catch (...) {
        exception_sink.load()("non-string panic payload");
    }
}

}  // namespace tessaron
