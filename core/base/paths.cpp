#include "base/paths.h"

#include <algorithm>
#include <array>

#include "base/text.h"

#include "base/utf8.h"
#include "platform/file_system.h"
#include "platform/known_folders.h"

namespace tessaron {

std::string strip_verbatim_prefix(std::string_view path) {
    constexpr std::string_view network = R"(\\?\UNC\)";
    constexpr std::string_view drive = R"(\\?\)";
    if (path.starts_with(network)) return fmt::format(R"(\\{})", path.substr(network.size()));
    return std::string(path.starts_with(drive) ? path.substr(drive.size()) : path);
}

std::string display_path(const Path& path) {
    return strip_verbatim_prefix(utf8_lossy(platform::path_to_utf8(path)));
}

std::string path_text(const Path& path) {
    return strip_verbatim_prefix(platform::path_to_utf8(path));
}

std::string expand_home_path(std::string_view path) {
    if (!path.starts_with("~/") && !path.starts_with("~\\")) return std::string(path);
    const auto home = platform::known_folder(platform::KnownFolder::home);
    return home ? platform::path_to_utf8(*home / platform::path_from_utf8(path.substr(2))) : std::string(path);
}

namespace {

bool starts_with_drive(std::string_view path) {
    return path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':';
}

/// `\\?\C:\x` and `\\?\UNC\server\x` as the paths that they stand for; other namespace prefixes stay.
std::string without_long_path_prefix(std::string_view path) {
    std::string slashed = replace_all(path, "/", "\\");
    if (ascii_lower(slashed).starts_with(R"(\\?\unc\)")) return fmt::format(R"(\\{})", slashed.substr(8));
    if (slashed.starts_with(R"(\\?\)") && starts_with_drive(slashed.substr(4))) return slashed.substr(4);
    return slashed;
}

/// The names that Windows takes for a device in any folder and with any extension.
bool is_device_name(std::string_view component) {
    const std::string base = ascii_lower(trim_end(component.substr(0, component.find('.')), " "));
    constexpr std::array<std::string_view, 6> plain{"con", "prn", "aux", "nul", "conin$", "conout$"};
    if (std::ranges::find(plain, base) != plain.end()) return true;
    return base.size() == 4 && (base.starts_with("com") || base.starts_with("lpt")) && base[3] >= '0' && base[3] <= '9';
}

struct PathForm {
    bool (*matches)(std::string_view path);  ///< over the path with backslashes, long-path prefixes resolved
    std::string_view refusal;
};

constexpr std::array path_forms{
    PathForm{[](std::string_view p) {
                 return std::ranges::any_of(p,
                                            [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
             },
             "含有控制字符"},
    PathForm{[](std::string_view p) {
                 return p.starts_with(R"(\\.\)") || p.starts_with(R"(\\?\)") || p.starts_with(R"(\??\)");
             },
             "是设备命名空间路径"},
    PathForm{[](std::string_view p) { return p.starts_with(R"(\\)"); }, "是网络共享路径"},
    PathForm{[](std::string_view p) { return p.contains(R"(:\\)") || ascii_lower(p).starts_with("file:"); },
             "是网址而不是本机文件"},
    PathForm{[](std::string_view p) { return p.starts_with('~') && p.size() > 1 && p[1] != '\\'; },
             "指向其他用户的主目录"},
    PathForm{[](std::string_view p) {
                 // Where it ends up depends on links that the path may pass, which are not known here.
                 return std::ranges::any_of(split(p, "\\"), [](std::string_view part) { return part == ".."; });
             },
             "含有上级目录 (..)"},
    PathForm{[](std::string_view p) {
                 std::vector<std::string_view> parts = split(p, "\\");
                 std::erase_if(parts, [](std::string_view part) { return part.empty() || part == "."; });
                 const std::string first = parts.empty() ? "" : ascii_lower(parts.front());
                 return (p.starts_with('\\') && (first == "dev" || first == "proc" || first == "sys")) ||
                        std::ranges::any_of(parts, is_device_name);
             },
             "指向设备"},
    PathForm{[](std::string_view p) {
                 // A colon after the drive names a stream of a file, or a drive in the middle of a path.
                 const std::string_view rest = starts_with_drive(p) ? p.substr(2) : p;
                 return rest.contains(':');
             },
             "含有多余的冒号 (文件流或设备)"},
    PathForm{[](std::string_view p) {
                 return !(p == "~" || p.starts_with(R"(~\)") || p.starts_with('\\') ||
                          (starts_with_drive(p) && p.size() > 2 && p[2] == '\\'));
             },
             "是相对路径，所指的文件取决于程序的工作目录"},
};

}  // namespace

std::optional<std::string_view> foreign_path_refusal(std::string_view path) {
    path = trim(path);
    if (path.empty()) return std::nullopt;
    const std::string form = without_long_path_prefix(path);
    for (const PathForm& candidate : path_forms) {
        if (candidate.matches(form)) return candidate.refusal;
    }
    return std::nullopt;
}

Path entry_path(Path path) {
    while (path.has_parent_path() && path.has_relative_path() && (!path.has_filename() || path.filename() == ".")) {
        path = path.parent_path();
    }
    return path;
}

Path canonical_or_same(const Path& path) {
    return platform::canonical_path(path).value_or(path);
}

}  // namespace tessaron
