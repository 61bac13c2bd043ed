/*
 * Passes each libFuzzer input to the target's `fuzz` and turns a failed requirement, or an
 * exception reported from a task, into an abort, which libFuzzer records as a crash.
 */
#include "fuzz/target.h"

#include "base/log.h"
#include "base/uuid.h"

namespace tessaron {

void require(bool holds, std::source_location where) {
    if (holds) return;
    fmt::print(stderr, "{}:{}: the requirement does not hold\n", where.file_name(), where.line());
    std::abort();
}

Path scratch_path() {
    // Only makes up a name; nothing is created on disk here.
    return std::filesystem::temp_directory_path() / new_uuid();
}

}  // namespace tessaron

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tessaron::set_exception_sink([](std::string_view description) {
        fmt::print(stderr, "a task threw: {}\n", description);
        std::abort();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tessaron::fuzz({reinterpret_cast<const char*>(data), size});
    return 0;
}
