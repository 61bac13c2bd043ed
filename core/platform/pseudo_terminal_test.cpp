/*
 * Starts a probe program on a real terminal and reads what it prints about its size, variables and
 * working folder. Keystrokes go in through the input stream, and the probe's replies show whether
 * they and a resize arrived. The last test checks how a shell id is turned into a command, without
 * starting anything.
 */
#include "platform/pseudo_terminal.h"

#include "platform/process.h"
#include "platform/testing/screen.h"

namespace tessaron::platform {
namespace {

using namespace fixtures;
using Terminals = InFolder;

TEST_F(Terminals, AProgramSeesItsTerminalAndEndsWithIt) {
    write("marker", "");
    // With "dumb" in this process, the xterm-256color expected below can't be a value the probe
    // merely inherited.
    const ScopedVariable ours("TERM", "dumb");
    auto terminal = start_on_terminal({terminal_probe()}, folder, {.columns = 101, .rows = 31}).value();
    EXPECT_THAT(read_until(terminal.output, "marker=yes").value(),
                ::testing::HasSubstr("size=101x31 term=xterm-256color"));
    // The carriage return is what the Enter key sends; it ends the line that the probe waits for.
    EXPECT_TRUE(terminal.input.write_all("hello\r", patience));
    EXPECT_TRUE(read_until(terminal.output, "heard hello at 101x31"));

    // Taken now, since the assignment below destroys the process object. That destructor blocks
    // until the program is gone, so the final check needs no waiting.
    const std::uint32_t id = terminal.process->id();
    EXPECT_TRUE(is_process_alive(id));
    terminal = {};
    EXPECT_FALSE(is_process_alive(id));
}

TEST_F(Terminals, AProgramInheritsNoVariableSetForTheLibraries) {
    const ScopedVariable users("TESSARON_PROBE_KEPT", "users");
    // The variable is already set, so this call must leave the user's value in place.
    set_variable_for_libraries("TESSARON_PROBE_KEPT", "ours");
    EXPECT_EQ(environment_variable("TESSARON_PROBE_KEPT"), "users");
    set_variable_for_libraries("TESSARON_PROBE_WITHHELD", "ours");
    EXPECT_EQ(environment_variable("TESSARON_PROBE_WITHHELD"), "ours");

    const auto terminal = start_on_terminal({terminal_probe()}, folder, {}).value();
    EXPECT_TRUE(read_until(terminal.output, "withheld=(none)"));
    // No scoped variable covers this name, so it is removed by hand to keep it from later tests.
    set_environment_variable("TESSARON_PROBE_WITHHELD", std::nullopt);
}

TEST_F(Terminals, AProgramSeesANewSize) {
    if (is_wine()) GTEST_SKIP() << "Wine cannot resize";
    const auto terminal = start_on_terminal({terminal_probe()}, folder, {}).value();
    // The resize comes first because the probe states its size when it answers a line. It started
    // at the default 80x24, so 120x40 can only come from the resize.
    EXPECT_TRUE(terminal.process->resize({.columns = 120, .rows = 40}) && terminal.input.write_all("x\r", patience));
    EXPECT_TRUE(read_until(terminal.output, "heard x at 120x40"));
}

TEST_F(Terminals, AMissingProgramIsAnErrorAndAMissingFolderIsNot) {
    EXPECT_THAT(start_on_terminal({folder / "absent"}, folder, {}), FailsWith(std::errc::no_such_file_or_directory));
    // The temporary terminal lives until the end of the full expression, which keeps the program
    // running while its output is read.
    EXPECT_TRUE(read_until(start_on_terminal({terminal_probe()}, folder / "absent", {}).value().output, "marker=no"));
}

TEST(LocalShells, AnUnknownIdIsNeverRunAsAProgram) {
    EXPECT_EQ(list_local_shell_profiles().at(0).id, "auto");
    // The id is the path of a program that does exist, yet the command must be the one that "auto"
    // gives.
    EXPECT_EQ(build_local_shell_command(path_to_utf8(terminal_probe())).program,
              build_local_shell_command("auto").program);
}

}  // namespace
}  // namespace tessaron::platform
