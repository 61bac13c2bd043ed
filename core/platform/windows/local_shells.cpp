#include "platform/local_shells.h"

#include "platform/ascii.h"
#include "platform/file_system.h"
#include "platform/windows/child_process.h"
#include "platform/windows/wsl.h"

namespace tessaron::platform {
namespace {

constexpr std::string_view distribution_prefix = "wsl:";
constexpr std::chrono::seconds listing_limit{10};

std::optional<Path> find_git_bash() {
    std::vector<Path> candidates{
        LR"(C:\Program Files\Git\bin\bash.exe)",
        LR"(C:\Program Files\Git\usr\bin\bash.exe)",
        LR"(C:\Program Files (x86)\Git\bin\bash.exe)",
    };
    if (const auto git = find_in_path("git.exe"))
        candidates.push_back(git->parent_path().parent_path() / L"bin\\bash.exe");
    for (const Path& candidate : candidates) {
        if (is_file(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace

std::vector<LocalShellProfile> list_local_shell_profiles() {
    const auto wsl = find_in_path("wsl.exe");
    std::vector<LocalShellProfile> profiles{
        {"auto", "自动检测 (优先 PowerShell 7)"},
        {"pwsh", "PowerShell 7 (pwsh)", find_in_path("pwsh.exe").has_value()},
        {"powershell", "Windows PowerShell 5.1"},
        {"cmd", "命令提示符 (CMD)"},
        {"wsl", "WSL (默认 Linux 发行版)", wsl.has_value()},
        {"git-bash", "Git Bash", find_git_bash().has_value()},
    };
    const auto listing = wsl ? windows::capture_output({*wsl, {"-l", "-q"}}, listing_limit) : std::nullopt;
    for (const std::string& name : windows::parse_wsl_distributions(listing.value_or(""))) {
        profiles.push_back({std::string(distribution_prefix) + name, "WSL: " + name});
    }
    return profiles;
}

LaunchCommand build_local_shell_command(std::string_view shell_id) {
    shell_id = ascii::trim(shell_id);
    if (shell_id.starts_with(distribution_prefix) && shell_id != distribution_prefix) {
        return {"wsl.exe", {"-d", std::string(ascii::trim(shell_id.substr(distribution_prefix.size())))}};
    }
    const std::string id = ascii::lower(std::string(shell_id));
    if (id == "cmd") return {"cmd.exe"};
    if (id == "wsl") return {"wsl.exe"};
    if (const auto bash = id == "git-bash" ? find_git_bash() : std::nullopt) return {*bash, {"--login", "-i"}};
    const bool use_pwsh = id != "powershell" && id != "git-bash" && find_in_path("pwsh.exe");
    return {use_pwsh ? "pwsh.exe" : "powershell.exe", {"-NoLogo"}};
}

}  // namespace tessaron::platform
