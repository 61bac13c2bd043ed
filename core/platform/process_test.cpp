/*
 * Checks variables, thread names and facts about the machine in the test process itself, and
 * faults in child processes that are expected to die. For a fault, the handler prints its report
 * to stderr, where the death test matches it after the child has ended.
 */
#include "platform/process.h"

#include <thread>

#include "platform/crash.h"
#include "platform/machine.h"
#include "platform/testing/fixtures.h"

namespace tessaron::platform {
namespace {

using namespace fixtures;

TEST(Process, AnEmptyVariableIsPresentAndALongOneWhole) {
    // The long value takes 5,003 bytes in UTF-8, so a read that cuts values short or garbles the
    // last character shows.
    for (const std::string& value : {std::string(), std::string(5000, 'v') + "值"}) {
        const ScopedVariable variable("TESSARON_TEST_VALUE", value);
        EXPECT_EQ(environment_variable("TESSARON_TEST_VALUE"), value);
    }
    // The scoped variable ended with each pass, so absence is told apart from the empty value
    // above.
    EXPECT_EQ(environment_variable("TESSARON_TEST_VALUE"), std::nullopt);
}

TEST(Process, AThreadInheritsNoName) {
    EXPECT_EQ(thread_name(), "main");
    std::jthread([] {
        set_thread_name("worker");
        EXPECT_EQ(thread_name(), "worker");
        // Linux gives a new thread its creator's name, so this one could pass for "worker". The
        // temporary joins at the semicolon, while the outer thread still runs.
        std::jthread([] { EXPECT_EQ(thread_name(), "unnamed"); });
    });
}

TEST(Process, KnowsItsPlaceOnTheMachine) {
    EXPECT_TRUE(is_file(executable_path().value()));
    for (const auto folder : {KnownFolder::home, KnownFolder::roaming_data, KnownFolder::local_data,
                              KnownFolder::desktop, KnownFolder::downloads, KnownFolder::documents}) {
        EXPECT_TRUE(known_folder(folder).value().is_absolute());
    }
    EXPECT_THAT(file_system_roots(), ::testing::Contains(temporary_folder().root_path()));
    EXPECT_NE(host_name().value_or(""), "");
    EXPECT_THAT(interface_addresses(), ::testing::Contains("127.0.0.1"));
    // As a signed 32-bit number this id is -4, which POSIX kill() takes for process group 4.
    EXPECT_FALSE(is_process_alive(0xFFFF'FFFC));
}

// Runs inside the death test's child only, so the test runner keeps its own signal handling.
void with_fault_handler(void (*fault)()) {
    install_fault_handler([](std::string_view description) {
        std::fprintf(stderr, "reported %s\n%s\n", std::string(description).c_str(), stack_trace().c_str());
        std::fflush(stderr);
    });
    fault();
}

TEST(Faults, AreReportedWithAStackAndStillEndTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(with_fault_handler([] { std::abort(); }), "reported SIGABRT.*\n0: .*0x");
    // The trap fires on a second thread, so the handler must also serve threads other than the one
    // that installed it.
    EXPECT_DEATH(with_fault_handler([] { std::jthread([] { __builtin_trap(); }); }), "reported .*Illegal instruction");
}

}  // namespace
}  // namespace tessaron::platform
