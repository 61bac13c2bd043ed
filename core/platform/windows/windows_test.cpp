// What only this system has: DPAPI, Pageant, the registry, command lines and its family of shells.
#include "platform/agent_message.h"
#include "platform/file_system.h"
#include "platform/key_store.h"
#include "platform/machine.h"
#include "platform/serial_port.h"
#include "platform/ssh_agent.h"
#include "platform/testing/fixtures.h"
#include "platform/testing/peers.h"
#include "platform/windows/child_process.h"
#include "platform/windows/win32.h"

#include <sddl.h>
#include "platform/windows/wsl.h"

namespace tessaron::platform {
namespace {

using namespace fixtures;
using namespace std::literals;
using ::testing::ElementsAre;
using Windows = InFolder;

TEST(Dpapi, ATicketHidesItsSecretAndOnlyAWholeOneOpens) {
    // The suffix `s` keeps the zero byte and what follows it, and 0xFF is not valid UTF-8, so the
    // round trip shows that secrets are handled as bytes.
    const std::string secret = "thirty-two bytes of a key\0\xFF....."s;
    const std::string ticket = protect_secret(secret, "label", patience).value();
    EXPECT_FALSE(ticket.contains("thirty-two"));
    EXPECT_EQ(recover_secret(ticket, patience), secret);
    for (const std::string& damaged : {""s, secret, ticket.substr(0, ticket.size() / 2)}) {
        EXPECT_EQ(recover_secret(damaged, patience), std::unexpected(KeyStoreError::refused));
    }
}

/// Answers a request with "re: " and the request.
LRESULT CALLBACK answer_as_pageant(HWND window, UINT kind, WPARAM first, LPARAM second) {
    // The request arrives in a file mapping whose name the message carries, and the reply goes
    // back into the same memory before the handler returns.
    if (kind != WM_COPYDATA) return ::DefWindowProcW(window, kind, first, second);
    const auto& message = *reinterpret_cast<const COPYDATASTRUCT*>(second);
    const Handle memory(::OpenFileMappingA(FILE_MAP_WRITE, FALSE, static_cast<const char*>(message.lpData)));
    char* view = static_cast<char*>(::MapViewOfFile(memory.get(), FILE_MAP_WRITE, 0, 0, 0));
    // The length in front says where the request ends within the mapped pages. The request is
    // copied out first because the reply overwrites it.
    const std::string request(view + agent_length_size, agent_message_length({view, agent_length_size}).value());
    frame_agent_message("re: " + request).copy(view, std::string::npos);
    ::UnmapViewOfFile(view);
    return message.dwData == 0x804e50ba;
}

// Needs a machine on which neither the agent's pipe nor Pageant is present: the first question
// must fail before the test's own window exists.
TEST(Pageant, IsAskedWhenThereIsNoAgentPipe) {
    const auto ask = [] { return SshAgent::connect().value().exchange("ping", patience); };
    EXPECT_THAT(ask(), FailsWith(std::errc::no_such_file_or_directory));

    const WNDCLASSW type{.lpfnWndProc = answer_as_pageant, .lpszClassName = L"Pageant"};
    ::RegisterClassW(&type);
    const HWND window = ::CreateWindowExW(0, L"Pageant", L"Pageant", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    // Seen once under Wine: the question after this failed as if there were no window. These say which step did.
    ASSERT_NE(window, nullptr) << "no window to stand in for Pageant, error " << ::GetLastError();
    ASSERT_EQ(::FindWindowW(L"Pageant", L"Pageant"), window);
    EXPECT_EQ(ask(), "re: ping");
    // This stream has no way through Pageant, so it still fails while the window answers.
    EXPECT_FALSE(connect_agent_stream());
    ::DestroyWindow(window);
}

TEST(Registry, GivesTheMachineGuidAndThePorts) {
    // A GUID without braces: 32 hex digits and 4 hyphens.
    EXPECT_THAT(machine_id().value(), ::testing::SizeIs(36));
    if (const std::string port = looped_serial_port().path; !port.empty()) {
        EXPECT_THAT(list_serial_ports().value(), ::testing::Contains(port));
    }
}

TEST(CommandLine, KeepsEachArgumentWhole) {
    // An empty argument needs quotes to exist at all. A backslash is special only before a quote:
    // `\"` becomes `\\\"`, and the one that ends `c d\` is doubled so that it does not escape the
    // closing quote.
    EXPECT_EQ(windows::command_line({LR"(C:\a b\x.exe)", {"-d", "", R"(a" -e \"b)", R"(c d\)"}}),
              LR"("C:\a b\x.exe" -d "" "a\" -e \\\"b" "c d\\")");
}

TEST(Wsl, NamesAreReadFromEitherEncoding) {
    // The lines in turn: a name after a byte order mark, an empty line, a message with a blank in
    // it, a name beyond ASCII, and 65 letters, one over the limit, with no line end.
    const std::wstring wide = L"\uFEFFUbuntu-22.04\r\n\r\nnot installed\r\n发行版\r\n" + std::wstring(65, L'x');
    const std::string_view bytes(reinterpret_cast<const char*>(wide.data()), 2 * wide.size());
    EXPECT_THAT(windows::parse_wsl_distributions(bytes), ElementsAre("Ubuntu-22.04", "发行版"));
    EXPECT_THAT(windows::parse_wsl_distributions("Debian\r\n"), ElementsAre("Debian"));
}

std::vector<std::string> available_shells() {
    std::vector<std::string> ids;
    for (const LocalShellProfile& profile : list_local_shell_profiles()) {
        if (profile.available) ids.push_back(profile.id);
    }
    return ids;
}

TEST_F(Windows, ShellsAreFoundOnThePath) {
    // Only these two folders are on the path, the second one in quotes. `powershell` and `cmd` are
    // listed though neither folder holds them, and an id whose program is not found falls back to
    // `powershell.exe`.
    const ScopedVariable path("PATH", path_to_utf8(folder) + ";\"" + path_to_utf8(folder / "Git" / "cmd") + '"');
    const auto line_for = [](std::string_view id) { return windows::command_line(build_local_shell_command(id)); };
    EXPECT_THAT(available_shells(), ElementsAre("auto", "powershell", "cmd"));
    EXPECT_EQ(line_for("pwsh"), L"powershell.exe -NoLogo");
    EXPECT_EQ(line_for("git-bash"), L"powershell.exe -NoLogo");

    write("pwsh.exe", "");
    // Only Git's `cmd` folder is on the path, so `bash.exe` has to be found from there, in the
    // `bin` beside it.
    write("Git\\cmd\\git.exe", "");
    const Path bash = write("Git\\bin\\bash.exe", "");
    EXPECT_TRUE(copy_to_new_file(terminal_probe(), folder / "wsl.exe"));
    EXPECT_THAT(available_shells(),
                ElementsAre("auto", "pwsh", "powershell", "cmd", "wsl", "git-bash", "wsl:Debian", "wsl:openSUSE-15.6"));
    // Blanks around an id and its case do not matter, but the `wsl:` prefix must be in lower case:
    // `WSL:Ubuntu` is unknown and gets the default, which is now `pwsh.exe`. A distribution need
    // not be among those listed to get a command line.
    EXPECT_EQ(line_for(" Git-Bash "), L'"' + bash.native() + L"\" --login -i");
    EXPECT_EQ(line_for("wsl: Ubuntu"), L"wsl.exe -d Ubuntu");
    EXPECT_EQ(line_for("WSL:Ubuntu"), L"pwsh.exe -NoLogo");
    EXPECT_EQ(line_for("CMD"), L"cmd.exe");
}

TEST_F(Windows, TheAccessListTellsWhoElseMayReadOrChangeAFile) {
    const Path own = write("own.key", "k");
    ASSERT_TRUE(restrict_to_owner(own));
    const auto narrowed = file_status(own);
    ASSERT_TRUE(narrowed);
    EXPECT_TRUE(narrowed->modes_known);
    EXPECT_EQ(narrowed->owner, Owner::user);
    EXPECT_FALSE(narrowed->others_may_read());
    EXPECT_FALSE(narrowed->others_may_write());

    // Wine keeps only the rules that its files' modes can hold, those for everyone: rules for the users of the machine,
    // for a right to delete alone, or no list at all, are read the same way but cannot be made here.
    struct Case {
        const wchar_t* rules;
        bool may_read;
        bool may_write;
    };
    // In these lists `D:P` starts an access list closed to inheritance and `A` allows; `FA`, `FR`
    // and `FW` are full, read and write access, `WD` is everyone and `SY` the system. The first
    // rule of the last list carries `IO`, inherit only, so it does not apply to the file itself,
    // and the system's access is not counted as that of others.
    for (const auto& [rules, may_read, may_write] : std::initializer_list<Case>{
             {L"D:P(A;;FA;;;WD)", true, true},
             {L"D:P(A;;FRFW;;;WD)", true, true},
             {L"D:P(A;;FR;;;WD)", true, false},
             {L"D:P(A;OICIIO;FA;;;WD)(A;;FA;;;SY)", false, false},
         }) {
        const Path shared = write("shared.key", "k");
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_TRUE(
            ::ConvertStringSecurityDescriptorToSecurityDescriptorW(rules, SDDL_REVISION_1, &descriptor, nullptr));
        const windows::LocalMemory owned(descriptor);
        // Without the protected flag, rules inherited from the folder could join those under test.
        ASSERT_TRUE(::SetFileSecurityW(shared.c_str(), DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                       descriptor));
        const auto status = file_status(shared);
        ASSERT_TRUE(status);
        EXPECT_TRUE(status->modes_known);
        EXPECT_EQ(status->others_may_read(), may_read) << windows::to_utf8(rules);
        EXPECT_EQ(status->others_may_write(), may_write) << windows::to_utf8(rules);
        // The last list holds no rule that lets the user in, so access is restored before the file
        // is removed.
        ASSERT_TRUE(restrict_to_owner(shared));
        ASSERT_TRUE(remove_file(shared));
    }
}

}  // namespace
}  // namespace tessaron::platform
