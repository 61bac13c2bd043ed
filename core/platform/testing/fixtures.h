#pragma once

#include <gmock/gmock.h>

#include <chrono>
#include <random>

#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/known_folders.h"
#include "platform/machine.h"
#include "platform/process.h"

namespace tessaron::platform::fixtures {

/// Only a test that fails waits this long.
inline constexpr std::chrono::seconds patience{60};

inline bool is_wine() {
    return os_name() == "windows" && environment_variable("WINEPREFIX");
}

/// Gives a variable a value, or removes it, for as long as the object lives.
class ScopedVariable {
public:
    ScopedVariable(std::string name, std::optional<std::string_view> value)
        : name_(std::move(name)), before_(environment_variable(name_)) {
        set_environment_variable(name_, value);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable() { set_environment_variable(name_, before_); }

private:
    std::string name_;
    std::optional<std::string> before_;
};

/// Gives each test an empty folder, with a space and letters beyond ASCII in its name.
class InFolder : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(create_folder(folder)); }
    void TearDown() override { EXPECT_TRUE(remove_tree(folder)); }

    Path write(const Path& name, std::string_view text) const {
        EXPECT_TRUE(create_folders((folder / name).parent_path()));
        EXPECT_TRUE(File::open(folder / name, OpenMode::overwrite).value().write(text));
        return folder / name;
    }

    const Path folder = temporary_folder() / path_from_utf8("测试 " + std::to_string(std::random_device()()));
};

MATCHER_P(FailsWith, code, "fails with \"" + std::make_error_code(code).message() + '"') {
    *result_listener << (arg ? "it succeeded" : arg.error().message());
    return !arg && arg.error() == code;
}

/// A program that prints "size=<columns>x<rows> term=<TERM> marker=<whether the file `marker` is in its folder>",
/// then answers each word with "heard <word> at <columns>x<rows>".
inline Path terminal_probe() {
    const Path self = executable_path().value();
    return self.parent_path() / Path("terminal_probe").replace_extension(self.extension());
}

}  // namespace tessaron::platform::fixtures
