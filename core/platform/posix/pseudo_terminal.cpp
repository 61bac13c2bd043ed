/*
 * Starts a program as the leader of a new session on a pseudo terminal, and ends that session when
 * its process object is destroyed. start_on_terminal opens and sizes the master, duplicates it for
 * the two streams, spawns the program on the slave side, and gives the first master descriptor to
 * PtyProcess. The duplicates share one open terminal, so the non-blocking mode set at opening
 * holds for both streams.
 */
#include "platform/pseudo_terminal.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <csignal>
#include <thread>

#include "platform/file_system.h"
#include "platform/posix/system_call.h"
#include "platform/process.h"

namespace tessaron::platform {
namespace {

using namespace posix;
using namespace std::chrono_literals;

/// How long a shell gets to save its history before it is killed.
constexpr auto hang_up_grace = 500ms;

// The kernel sends SIGWINCH to the terminal's foreground process group when the size differs from
// the last one.
IoResult<> set_size(const Handle& master, TerminalSize size) {
    const winsize window{.ws_row = size.rows, .ws_col = size.columns, .ws_xpixel = 0, .ws_ypixel = 0};
    return checked(::ioctl(master.get(), TIOCSWINSZ, &window));
}

/// Each job of a shell has a process group of its own, and not every shell passes a hang-up on to them. What was
/// started with nohup or setsid is meant to stay, and does.
void hang_up_session(pid_t session) {
    for (const FolderEntry& entry : list_folder("/proc").value_or(std::vector<FolderEntry>())) {
        const std::string name = entry.path.filename();
        pid_t process = 0;
        std::from_chars(name.data(), name.data() + name.size(), process);
        // Names such as "self" leave the number at 0, which must be dropped here: getsid(0) and
        // kill(0) would mean this very process and its group. A process that has ended meanwhile
        // gives -1 and is passed over too. SIGCONT follows the hang-up so that a stopped job wakes
        // to receive it.
        if (process <= 0 || ::getsid(process) != session) continue;
        ::kill(process, SIGHUP);
        ::kill(process, SIGCONT);
    }
}

class PtyProcess final : public TerminalProcess {
public:
    PtyProcess(pid_t id, Handle master) : id_(id), master_(std::move(master)) {}

    // The terminal itself is hung up only once the streams' duplicates of the master are closed
    // too, so the session is also signalled by hand. The wait ends early when the shell exits. The
    // final SIGKILL goes to the shell's own process group, whose id equals its pid because it
    // leads the session.
    ~PtyProcess() override {
        master_ = {};
        hang_up_session(id_);
        const auto deadline = std::chrono::steady_clock::now() + hang_up_grace;
        while (is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(2ms);
        // Reaping comes last: until then the id cannot pass to another process.
        ::kill(-id_, SIGKILL);
        uninterrupted([&] { return ::waitpid(id_, nullptr, 0); });
    }

    std::uint32_t id() const override { return static_cast<std::uint32_t>(id_); }
    IoResult<> resize(TerminalSize size) override { return set_size(master_, size); }

private:
    // WNOWAIT leaves an ended child unreaped, so its id stays reserved for the signals that
    // follow. With WNOHANG the call also succeeds when nothing has ended, and only si_pid, still
    // 0, tells the two apart.
    bool is_running() const {
        siginfo_t state{};
        return ::waitid(P_PID, static_cast<id_t>(id_), &state, WEXITED | WNOHANG | WNOWAIT) == 0 && state.si_pid == 0;
    }

    pid_t id_;
    Handle master_;
};

IoResult<Handle> open_master(TerminalSize size) {
    Handle master(::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    termios modes{};
    if (!master || ::unlockpt(master.get()) != 0 || ::tcgetattr(master.get(), &modes) != 0) return last_error();
    modes.c_iflag |= IUTF8;  // Erase takes back a whole character.
    // Set before anything is spawned, so the program finds these modes and this size when it
    // starts.
    if (::tcsetattr(master.get(), TCSANOW, &modes) != 0 || !set_size(master, size)) return last_error();
    return master;
}

std::vector<std::string> environment_for(const LaunchCommand& command) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) entries.emplace_back(*entry);
    const auto remove = [&](const std::string& name) {
        std::erase_if(entries, [&](const std::string& entry) { return entry.starts_with(name + '='); });
    };
    // The size of the terminal that started this process would override the new one's.
    remove("COLUMNS");
    remove("LINES");
    // Withheld names go before the command's own are added, so a command can still set one of
    // them.
    for (const std::string& name : withheld_variables()) remove(name);
    for (const auto& [name, value] : command.environment) {
        remove(name);
        entries.emplace_back(name).append("=").append(value);
    }
    return entries;
}

// The extra element stays null and ends the list as exec expects. The pointers lead into `texts`,
// which must outlive them unchanged.
std::vector<char*> null_terminated(std::vector<std::string>& texts) {
    std::vector<char*> pointers(texts.size() + 1);
    std::ranges::transform(texts, pointers.begin(), [](std::string& text) { return text.data(); });
    return pointers;
}

/// A new session whose signals are as a login leaves them, with the terminal as its only descriptors.
struct SpawnSettings {
    SpawnSettings(const char* terminal, const Path& folder) {
        sigset_t signals;
        ::posix_spawnattr_init(&attributes);
        ::sigemptyset(&signals);
        ::posix_spawnattr_setsigmask(&attributes, &signals);
        ::sigfillset(&signals);
        ::posix_spawnattr_setsigdefault(&attributes, &signals);
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        // The first terminal that a session leader opens becomes its controlling terminal.
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, terminal, O_RDWR, 0);
        ::posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
        ::posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
        ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        // A folder that is gone is skipped, as a failing action would fail the whole spawn; the
        // program then starts in this process's folder.
        if (is_folder(folder)) ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;
    ~SpawnSettings() {
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attributes);
    }

    posix_spawnattr_t attributes{};
    posix_spawn_file_actions_t actions{};
};

IoResult<pid_t> spawn(const LaunchCommand& command, const Path& folder, const Handle& master) {
    std::array<char, 64> terminal{};
    if (::ptsname_r(master.get(), terminal.data(), terminal.size()) != 0) return last_error();
    const SpawnSettings settings(terminal.data(), folder);
    auto arguments = command.arguments;
    arguments.insert(arguments.begin(), command.program);
    auto environment = environment_for(command);

    pid_t id = 0;
    const int error = ::posix_spawnp(&id, command.program.c_str(), &settings.actions, &settings.attributes,
                                     null_terminated(arguments).data(), null_terminated(environment).data());
    // posix_spawnp returns its error number and need not set errno, so last_error would not do
    // here.
    if (error != 0) return io_failure(static_cast<std::errc>(error));
    return id;
}

}  // namespace

IoResult<PseudoTerminal> start_on_terminal(const LaunchCommand& command, const Path& folder, TerminalSize size) {
    auto master = open_master(size);
    if (!master) return std::unexpected(master.error());
    // Both duplicates are made before the spawn, so running out of descriptors here leaves no
    // child behind.
    Handle input(::fcntl(master->get(), F_DUPFD_CLOEXEC, 0));
    Handle output(::fcntl(master->get(), F_DUPFD_CLOEXEC, 0));
    if (!input || !output) return last_error();

    const auto id = spawn(command, folder, *master);
    if (!id) return std::unexpected(id.error());
    return PseudoTerminal{
        .process = std::make_unique<PtyProcess>(*id, std::move(*master)),
        .input = Stream(std::move(input)),
        .output = Stream(std::move(output)),
        .exited = Handle(static_cast<int>(::syscall(SYS_pidfd_open, *id, 0))),
    };
}

}  // namespace tessaron::platform
