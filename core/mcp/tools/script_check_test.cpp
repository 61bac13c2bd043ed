#include "mcp/tools/script_check.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/text.h"
#include "base/uuid.h"

namespace tessaron::mcp {
namespace {

namespace fs = std::filesystem;

struct Ran {
    int status = -1;
    std::string out;
    std::string err;
};

std::string read_all(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

/// `shell -c TEXT name one`, as the carrier's shell runs a command with its check before it.
Ran run(const std::string& shell, const std::string& text, const fs::path& folder) {
    const std::string line =
        fmt::format("{} -c {} name one > {} 2> {} < /dev/null", shell, shell_quote(text),
                    shell_quote((folder / "out").string()), shell_quote((folder / "err").string()));
    const int status = std::system(line.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_all(folder / "out"), read_all(folder / "err")};
}

void write(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Every `/bin/sh` that a server may have runs the check alike: a script as judged lets the command run as it was,
// with its name and arguments; one changed, or made a pipe or a folder, stops it before it starts.
TEST(ScriptCheck, RunsTheCommandOnlyWhileItsScriptsAreAsJudged) {
    const fs::path folder = fs::temp_directory_path() / ("script-check-" + new_uuid());
    fs::create_directories(folder);
    // Names that a shell's quoting must keep: a leading dash, a space, a quote, a dollar.
    const fs::path script = folder / "-x it's $HOME.sh";
    const fs::path other = folder / "b.sh";
    const std::string judged = "echo judged\n\tall\x01\xff%s -n\n";
    const ScriptTexts scripts{{script.string(), judged}, {other.string(), ""}};
    for (const std::string shell : {"/usr/bin/dash", "/usr/bin/bash", "/usr/bin/busybox sh", "/usr/bin/zsh",
                                    "/usr/bin/ksh93", "/usr/bin/bash --posix"}) {
        if (!fs::exists(split_words(shell)[0])) continue;
        write(script, judged);
        write(other, "");
        const ScriptCheck check = unchanged_scripts_check(scripts);
        const std::string command = check.text + "echo \"ran $0 $1\"";
        const Ran same = run(shell, command, folder);
        EXPECT_EQ(same.status, 0) << shell << same.err;
        EXPECT_EQ(same.out, "ran name one\n") << shell;

        const auto refused = [&](std::string_view how) {
            const Ran changed = run(shell, command, folder);
            EXPECT_EQ(changed.status, int(changed_script_status)) << shell << ' ' << how;
            EXPECT_EQ(changed.out, "") << shell << ' ' << how;
            EXPECT_TRUE(changed.err.contains(check.token)) << shell << ' ' << how << changed.err;
        };
        write(script, judged + "touch made\n");
        refused("a line added");
        write(script, judged);
        write(other, "\n");
        refused("the second one changed");
        fs::remove(other);
        refused("gone");
        mkfifo(other.c_str(), 0600);
        refused("a pipe in its place");
        fs::remove(other);
        fs::create_directory(other);
        refused("a folder in its place");
        fs::remove(other);
    }
    // No script read, no check.
    EXPECT_EQ(unchanged_scripts_check({}).text, "");
    fs::remove_all(folder);
}

}  // namespace
}  // namespace tessaron::mcp
