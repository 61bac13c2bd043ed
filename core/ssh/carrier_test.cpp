#include "ssh/carrier.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ranges>
#include <thread>

#include "base/uuid.h"
#include "platform/known_folders.h"

namespace tessaron::ssh {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

/// A shell started as a server starts an exec request's text: `login -c line` in a session of its own, with a pipe on
/// its standard input, and `BASH_ENV` standing for the start-up file that bash reads for a server's command.
class Shell {
public:
    Shell(const std::string& login, const std::string& line, const fs::path& home, const std::string& startup = {}) {
        int input[2];
        int output[2];
        EXPECT_EQ(pipe2(input, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(output, O_CLOEXEC), 0);
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            dup2(input[0], 0);
            dup2(output[1], 1);
            // Error output of its own, as a server's channel gives: not the test runner's, which its other tests share.
            const int nothing = open("/dev/null", O_WRONLY);
            dup2(nothing, 2);
            const std::string home_variable = "HOME=" + home.string();
            const std::string startup_variable = "BASH_ENV=" + startup;
            const char* environment[] = {home_variable.c_str(), "PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8",
                                         startup.empty() ? nullptr : startup_variable.c_str(), nullptr};
            execle(login.c_str(), login.c_str(), "-c", line.c_str(), nullptr, environment);
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        input_ = input[1];
        output_ = output[0];
    }

    ~Shell() {
        if (input_ >= 0) close(input_);
        close(output_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }

    void write(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t count = ::write(input_, bytes.data(), bytes.size());
            ASSERT_GT(count, 0);
            bytes.remove_prefix(static_cast<size_t>(count));
        }
    }

    /// For a shell that may have ended, and closed its input, already.
    void offer(std::string_view bytes) { std::ignore = ::write(input_, bytes.data(), bytes.size()); }

    void end_input() {
        close(input_);
        input_ = -1;
    }

    /// Everything until the end, and the exit status.
    std::pair<std::string, int> finish() {
        std::string out;
        char piece[65536];
        for (ssize_t count; (count = read(output_, piece, sizeof piece)) > 0;) out.append(piece, count);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return {out, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
};

/// Runs a carried command to its end: its standard output without the announcement, and its exit status.
std::pair<std::string, int> run_whole(const std::string& login, const CarriedCommand& carried, const fs::path& home) {
    Shell shell(login, carried.line, home);
    shell.write(carried.input);
    shell.write(go_input);
    auto [out, status] = shell.finish();
    const size_t at = out.find(carried.mark);
    if (at == std::string::npos) return {"(no announcement) " + out, status};
    out.erase(at, out.find('\036', at + carried.mark.size()) + 1 - at);
    return {out, status};
}

/// The processes that carry `mark`'s value in their environment.
std::vector<pid_t> carrying(std::string_view mark) {
    const std::string needle = fmt::format("TESSARON_CALL={}", mark.substr(2));
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream environ(entry.path() / "environ", std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(environ), {}};
        if (text.contains(needle)) found.push_back(std::stoi(name));
    }
    return found;
}

/// What a carried command announced of itself, from the output until then.
Traces traces_in(std::string_view out, std::string_view mark) {
    const size_t at = out.find(mark);
    if (at == std::string_view::npos) return {};
    const std::string_view said = out.substr(at + mark.size(), out.find('\036', at + mark.size()) - at - mark.size());
    std::vector<std::string> fields;
    for (const auto part : std::views::split(said, ' ')) fields.emplace_back(part.begin(), part.end());
    fields.resize(4);
    return {.start = fields[1], .tag = fields[2], .output = fields[3]};
}

class Carrier : public testing::Test {
protected:
    Carrier() { fs::create_directories(home_); }

    /// The sweep's shell looks for what the account started since the call began and left to the system, in its own
    /// mount namespace: where these tests run as root beside other root work, they run in a namespace of their own.
    static void SetUpTestSuite() {
        if (geteuid() == 0) std::ignore = unshare(CLONE_NEWNS);
    }

    /// What a sweep printed, run as a server would run it.
    std::string swept_by(const std::string& login, const Sweep& sweeping) {
        Shell swept(login, sweeping.line, home_);
        swept.write(sweeping.input);
        swept.end_input();
        return swept.finish().first;
    }
    ~Carrier() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    /// A program under a name of its own, as busybox and `sh` emulation need.
    std::string named(const std::string& program, const std::string& name) {
        const fs::path folder = folder_ / new_uuid();
        fs::create_directories(folder);
        fs::create_symlink(program, folder / name);
        return folder / name;
    }

    const fs::path folder_ = platform::temporary_folder() / new_uuid();
    const fs::path home_ = folder_ / "home";
};

/// Lines that begin and end with each byte value, with the marks that printf, options and the shells read.
std::string every_byte() {
    std::string text;
    for (int byte = 1; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        text += fmt::format("{0}-%s\\{0}\n{0}\n-{0}%\n", c);
    }
    return text + "-n\n-e -v x\n%s%d%%\n--\n\\\\\\'\\n";
}

std::string single_quoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

TEST_F(Carrier, WhatTheShellRunsIsTheTextByteForByteInEveryShellThroughEveryLoginShell) {
    const std::vector<std::pair<std::string, std::string>> shells = {{"dash", "/usr/bin/dash"},
                                                                     {"bash", "/usr/bin/bash"},
                                                                     {"busybox ash", "/usr/bin/busybox"},
                                                                     {"zsh", "/usr/bin/zsh"},
                                                                     {"ksh", "/usr/bin/ksh93"}};
    const std::vector<std::pair<std::string, std::string>> logins = {
        {"bash", "/usr/bin/bash"}, {"dash", "/usr/bin/dash"}, {"fish", "/usr/bin/fish"},
        {"zsh", "/usr/bin/zsh"},   {"tcsh", "/usr/bin/tcsh"}, {"busybox sh", "/usr/bin/busybox"}};
    const std::string text = every_byte();
    for (const auto& [shell_name, shell_program] : shells) {
        ASSERT_TRUE(fs::exists(shell_program)) << shell_name << " is missing: see scripts/packages/test.txt";
        const std::string shell = named(shell_program, "sh");
        for (const auto& [login_name, login_program] : logins) {
            ASSERT_TRUE(fs::exists(login_program)) << login_name;
            const std::string login = login_name == "busybox sh" ? named(login_program, "sh") : login_program;
            const std::string where = fmt::format("{} as sh, login shell {}", shell_name, login_name);
            for (const std::string& sample : {text, text + "no line feed at the end", std::string()}) {
                EXPECT_EQ(run_whole(login, carry_command("printf %s " + single_quoted(sample), shell), home_),
                          std::pair(sample, 0))
                    << where;
                EXPECT_EQ(run_whole(login, carry_script("cat", sample, shell), home_), std::pair(sample, 0)) << where;
            }
            // The command is a script of its own: quotes and here-documents span its lines, and it ends as it ends.
            EXPECT_EQ(
                run_whole(login, carry_command("cat <<'END_OF_TEXT'\n" + text + "\nEND_OF_TEXT\nexit 3", shell), home_),
                std::pair(text + "\n", 3))
                << where;
        }
    }
}

TEST_F(Carrier, RunsNothingOfATextThatDidNotArriveWhole) {
    const fs::path made = folder_ / "made";
    const std::string touch = fmt::format("touch {}\n", made.string());
    // A script's first lines would run while the rest was on its way.
    const std::string filler = std::string(4000, '#') + '\n';
    for (const CarriedCommand& carried : {carry_command(touch + "echo ran"), carry_script("sh -s", touch + filler),
                                          carry_script(touch + "sh -s", "echo ran\n")}) {
        for (const size_t kept : {carried.input.size() - 3, carried.input.size() / 2, size_t{20}}) {
            Shell shell("/usr/bin/dash", carried.line, home_);
            shell.write(carried.input.substr(0, kept));
            shell.end_input();
            EXPECT_EQ(shell.finish().second, cut_input_status) << kept << " of " << carried.input.size();
            EXPECT_FALSE(fs::exists(made)) << kept << " of " << carried.input.size();
        }
    }
}

TEST_F(Carrier, RunsNothingUntilToldToGoAndNothingOfACallGivenUpBeforeThen) {
    const fs::path made = folder_ / "made";
    const std::string touch = fmt::format("touch {}\n", made.string());
    for (const std::string login : {"/usr/bin/dash", "/usr/bin/fish", "/usr/bin/zsh", "/usr/bin/tcsh"}) {
        for (const CarriedCommand& carried : {carry_command(touch), carry_script("sh -s", touch)}) {
            for (const bool by_end_of_input : {false, true}) {
                Shell shell(login, carried.line, home_);
                shell.write(carried.input);
                // The shell has read all of the text and waits.
                std::this_thread::sleep_for(100ms);
                EXPECT_FALSE(fs::exists(made)) << login;
                if (by_end_of_input) {
                    shell.end_input();
                } else {
                    shell.write(stop_input);
                }
                const auto [out, status] = shell.finish();
                EXPECT_TRUE(out.contains(carried.mark)) << login << ": " << out;
                EXPECT_FALSE(fs::exists(made)) << login << (by_end_of_input ? ", by the end of input" : ", by x");
            }
        }
    }
}

TEST_F(Carrier, RunsNothingWhereAStartUpFileReadTheInputFirst) {
    // What is left after a line or a few bytes are gone must not run as the command.
    const fs::path made = folder_ / "made";
    const std::string rest = fmt::format("touch {}\n", made.string());
    for (const std::string& reader : {"read -r _", "read -r _; read -r _", "dd bs=1 count=7 2>/dev/null >/dev/null",
                                      "dd bs=1 count=40 2>/dev/null >/dev/null"}) {
        const fs::path startup = folder_ / "startup";
        std::ofstream(startup) << reader << '\n';
        for (const CarriedCommand& carried :
             {carry_command("echo first\n" + rest), carry_script("sh -s", "echo first\n" + rest)}) {
            Shell shell("/usr/bin/bash", carried.line, home_, startup.string());
            shell.write(carried.input);
            shell.end_input();
            EXPECT_EQ(shell.finish().second, cut_input_status) << reader;
            EXPECT_FALSE(fs::exists(made)) << reader;
        }
    }
    // A start-up file that reads nothing changes nothing.
    const fs::path startup = folder_ / "quiet";
    std::ofstream(startup) << "x=1\n";
    const CarriedCommand carried = carry_command("echo first\n" + rest);
    Shell shell("/usr/bin/bash", carried.line, home_, startup.string());
    shell.write(carried.input);
    shell.write(go_input);
    EXPECT_EQ(shell.finish().second, 0);
    EXPECT_TRUE(fs::exists(made));
}

TEST_F(Carrier, AStopHoldsWhicheverShellIsSh) {
    // What ignores TERM, in a session of its own and in the background, and a double fork; what has also cleared its
    // environment, found by the output that it holds; and a call not yet told to go.
    const fs::path made = folder_ / "made";
    const fs::path began = folder_ / "began";
    const std::string command = fmt::format(
        "(setsid env -i /bin/sh -c 'touch {1}; sleep 3; touch {0}' &); "
        "(setsid sh -c 'trap \"\" TERM; sleep 3; touch {0}' &); (trap '' TERM; sleep 3; touch {0}) & "
        "( ( sleep 3; touch {0} ) & ) ; trap '' TERM; sleep 3; touch {0}",
        made.string(), began.string());
    for (const auto& [name, program] : {std::pair("dash", "/usr/bin/dash"), std::pair("bash", "/usr/bin/bash"),
                                        std::pair("busybox ash", "/usr/bin/busybox"), std::pair("zsh", "/usr/bin/zsh"),
                                        std::pair("ksh", "/usr/bin/ksh93")}) {
        const std::string shell = named(program, "sh");
        for (const std::string login : {"/usr/bin/fish"}) {
            const CarriedCommand carried = carry_command(command, shell);
            Shell running(login, carried.line, home_);
            running.write(carried.input);
            running.write(go_input);
            for (int tries = 0; (carrying(carried.mark).size() < 5 || !fs::exists(began)) && tries < 200; ++tries)
                std::this_thread::sleep_for(10ms);
            fs::remove(began);
            running.write(stop_input);
            running.finish();
            for (int tries = 0; !carrying(carried.mark).empty() && tries < 100; ++tries)
                std::this_thread::sleep_for(50ms);
            EXPECT_EQ(carrying(carried.mark), std::vector<pid_t>()) << name << " as sh, login " << login;
        }
    }
    std::this_thread::sleep_for(3500ms);
    EXPECT_FALSE(fs::exists(made));
}

TEST_F(Carrier, AStopEndsAllThatTheCommandStartedAndTheEndOfACommandEndsNothingOfWhatItLeft) {
    // What ignores TERM, what runs in the background, what has left the tree when its parent ended, and what has
    // cleared its environment.
    const std::string stubborn =
        "(trap '' TERM; sleep 60; echo late) & sleep 60 & (sh -c 'sleep 60' &) ; env -i /bin/sleep 61 & echo started";
    // What cleared its environment and then left the tree, and a shell that became such a program: the login shell
    // forks (tcsh) or does not (bash), as servers' accounts do.
    const std::string left_bare = "(env -i /bin/sleep 62 &); " + stubborn + "; wait";
    const std::string became_bare = "(env -i /bin/sleep 62 &); " + stubborn + "; exec env -i /bin/sleep 61";
    for (const auto& [login, command, bare, by_end_of_input] :
         {std::tuple("/usr/bin/bash", stubborn + "; wait", 1u, false), std::tuple("/usr/bin/bash", left_bare, 2u, true),
          std::tuple("/usr/bin/tcsh", left_bare, 2u, false), std::tuple("/usr/bin/bash", became_bare, 3u, false),
          std::tuple("/usr/bin/tcsh", became_bare, 3u, true)}) {
        const CarriedCommand carried = carry_command(command);
        auto shell = std::make_unique<Shell>(login, carried.line, home_);
        shell->write(carried.input);
        shell->write(go_input);
        for (int tries = 0; carrying(carried.mark).size() < 5 && tries < 200; ++tries)
            std::this_thread::sleep_for(10ms);
        EXPECT_GE(carrying(carried.mark).size(), 5u);
        // Found by their command lines, which no other test uses; they carry no value to be found by.
        const auto find_cleared = [] {
            std::vector<pid_t> found;
            for (const auto& entry : fs::directory_iterator("/proc")) {
                std::ifstream cmdline(entry.path() / "cmdline", std::ios::binary);
                const std::string text{std::istreambuf_iterator<char>(cmdline), {}};
                for (const std::string_view seconds : {"61", "62"}) {
                    if (text == fmt::format("/bin/sleep{}{}{}", '\0', seconds, '\0'))
                        found.push_back(std::stoi(entry.path().filename()));
                }
            }
            return found;
        };
        std::vector<pid_t> cleared;
        for (int tries = 0; cleared.size() < bare && tries < 200; ++tries) {
            cleared = find_cleared();
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_EQ(cleared.size(), bare) << login << ": " << command;
        if (by_end_of_input) {
            shell->end_input();
        } else {
            shell->write(stop_input);
        }
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(shell->finish().first.find("late"), std::string::npos);
        for (int tries = 0; !carrying(carried.mark).empty() && tries < 100; ++tries) std::this_thread::sleep_for(50ms);
        EXPECT_EQ(carrying(carried.mark), std::vector<pid_t>()) << login << ": " << command;
        for (const pid_t pid : cleared) EXPECT_NE(kill(pid, 0), 0) << login << ": " << command;
        EXPECT_LT(std::chrono::steady_clock::now() - started, 6s);
    }

    // A command that kills its watcher, found by the command line that it shares with the shell, is stopped all the
    // same, by the watcher's guard. (One that finds and kills both, by their environments or as its shell's
    // children, is not: the program then says that it may still run.)
    const fs::path made = folder_ / "made";
    for (const std::string& killer :
         {std::string("for p in $(pgrep -f \"$TESSARON_CALL\"); do [ $p = $$ ] || kill -9 $p; done"),
          std::string("pgrep -f \"$TESSARON_CALL\" | while read -r p; do [ $p = $$ ] || kill -9 $p; done")}) {
        const CarriedCommand carried = carry_command(
            fmt::format("sleep 0.3; {}; sleep 0.3; trap '' TERM; sleep 3; touch {}", killer, made.string()));
        Shell shell("/usr/bin/dash", carried.line, home_);
        shell.write(carried.input);
        shell.write(go_input);
        std::this_thread::sleep_for(900ms);
        shell.offer(stop_input);
        shell.finish();
        std::this_thread::sleep_for(3s);
        EXPECT_FALSE(fs::exists(made)) << killer;
    }

    // One that kills both, as its shell's children, is not heard; a sweep on another channel stops it by its value,
    // and says so only then.
    {
        const CarriedCommand carried =
            carry_command(fmt::format("sleep 0.3; pkill -9 -P $$; trap '' TERM; sleep 4; touch {}", made.string()));
        Shell shell("/usr/bin/bash", carried.line, home_);
        shell.write(carried.input);
        shell.write(go_input);
        std::this_thread::sleep_for(900ms);
        shell.offer(stop_input);
        std::this_thread::sleep_for(300ms);
        EXPECT_GE(carrying(carried.mark).size(), 1u);
        // Told nothing of the call's start, it cannot look for what was left to the system, and says so.
        const Sweep sweeping = sweep(carried.mark);
        EXPECT_FALSE(sweeping.line.contains(carried.mark.substr(2)));
        EXPECT_TRUE(swept_by("/usr/bin/fish", sweeping).contains(sweeping.unseen));
        shell.finish();
        EXPECT_EQ(carrying(carried.mark), std::vector<pid_t>());
        std::this_thread::sleep_for(4s);
        EXPECT_FALSE(fs::exists(made));
    }

    // A command that has ended leaves what it meant to leave running when its channel closes.
    const CarriedCommand carried = carry_command("sleep 60 >/dev/null 2>&1 &");
    Shell shell("/usr/bin/dash", carried.line, home_);
    shell.write(carried.input);
    shell.write(go_input);
    EXPECT_EQ(shell.finish().second, 0);
    shell.end_input();
    std::this_thread::sleep_for(300ms);
    const auto left = carrying(carried.mark);
    EXPECT_EQ(left.size(), 1u);  // the sleep; the watcher has seen the end and gone
    for (const pid_t pid : left) kill(pid, SIGKILL);
}

TEST_F(Carrier, WhatLetGoOfTheCallsOutputIsStoppedByTheDescriptorItInheritedAndWhatLetGoOfThatIsNotCalledStopped) {
    const fs::path made = folder_ / "made";
    const std::string escape = "(setsid env -i /bin/sh -c 'sleep 3; touch {}' </dev/null >/dev/null 2>&1 {}&)";
    for (const auto& [login, closed, confirmed] :
         {std::tuple("/usr/bin/bash", "", true), std::tuple("/usr/bin/fish", "", true),
          std::tuple("/usr/bin/dash", "7<&- ", false)}) {
        std::error_code ignored;
        fs::remove(made, ignored);
        const CarriedCommand carried = carry_command(fmt::format(fmt::runtime(escape), made.string(), closed));
        EXPECT_EQ(carried.leaving, Leaving::unless_seen);
        Shell shell(login, carried.line, home_);
        shell.write(carried.input);
        shell.write(go_input);
        std::this_thread::sleep_for(400ms);
        shell.offer(stop_input);
        const std::string out = shell.finish().first;
        const Traces traces = traces_in(out, carried.mark);
        EXPECT_FALSE(traces.start.empty()) << out;
        EXPECT_TRUE(traces.tag.starts_with("pipe:[")) << out;
        const Sweep sweeping = sweep(carried.mark, traces);
        // Nothing that it is told, nor what it prints, stands in its command line.
        for (const std::string_view word :
             {std::string_view(sweeping.stopped).substr(0, 32), std::string_view(carried.mark).substr(2)})
            EXPECT_FALSE(sweeping.line.contains(word));
        const std::string said = swept_by(login, sweeping);
        EXPECT_EQ(said.contains(sweeping.stopped), confirmed) << login << ": " << said;
        std::this_thread::sleep_for(3500ms);
        EXPECT_EQ(fs::exists(made), !confirmed) << login;
    }
}

TEST(LeavingForms, AreFoundAsWordsWhereverTheShellWouldRunThem) {
    for (const auto& [text, leaving] : std::initializer_list<std::pair<std::string_view, Leaving>>{
             {"ls -la /srv && df -h 2>&1 | sort", Leaving::no},
             {"grep -r 'attach' /var/log >/dev/null 2>&1; echo $?", Leaving::no},
             {"for f in $(ls); do echo \"$f\"; done", Leaving::no},
             {"sleep 5 &", Leaving::unless_seen},
             {"(setsid env -i sh -c 'sleep 4' </dev/null >/dev/null 2>&1 &)", Leaving::unless_seen},
             {"nohup ./server.sh", Leaving::unless_seen},
             {"exec 7>&-; sleep 3", Leaving::unless_seen},
             {"echo 'touch M' | at now", Leaving::unseen},
             {"sh -c 'b\\atch'", Leaving::unseen},
             {"/usr/bin/systemd-run --user sleep 9", Leaving::unseen},
             {"tmux send-keys -t 0 'rm -rf x' Enter", Leaving::unseen},
             {"sudo -n true", Leaving::unseen},
             {"$(printf at) now", Leaving::unseen},
             {"curl -s http://x | sh", Leaving::unseen},
             {"c=scr\"ee\"n; env $c -dm", Leaving::unseen},
         }) {
        EXPECT_EQ(leaving_forms(text), leaving) << text;
    }
}

}  // namespace
}  // namespace tessaron::ssh
