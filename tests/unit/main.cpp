/*
 * Runs the unit tests, and stops the runtime once all have finished.
 */
#include <gmock/gmock.h>

#include "base/runtime.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    tessaron::platform::ignore_broken_pipes();
    testing::InitGoogleMock(&argc, argv);
    const int status = RUN_ALL_TESTS();
    tessaron::stop_runtime();
    return status;
}
