#include "base/paths.h"

#include <algorithm>
#include <array>

#include "base/enum_names.h"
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

/// The names that Windows takes for a device in any folder and with any extension. It counts the superscript digits
/// of Latin-1 as digits there.
bool is_device_name(std::string_view component) {
    const std::string base = ascii_lower(trim_end(component.substr(0, component.find('.')), " "));
    constexpr std::array<std::string_view, 6> plain{"con", "prn", "aux", "nul", "conin$", "conout$"};
    if (std::ranges::find(plain, base) != plain.end()) return true;
    if (!base.starts_with("com") && !base.starts_with("lpt")) return false;
    constexpr std::array<std::string_view, 3> superscripts{"\u00B9", "\u00B2", "\u00B3"};
    const std::string_view number = std::string_view(base).substr(3);
    return (number.size() == 1 && is_ascii_digit(number[0])) ||
           std::ranges::find(superscripts, number) != superscripts.end();
}

/// Folders under which the system mounts another machine's files by its name as they are named, as a share is.
constexpr auto network_mount_folders = names("net", "afs");

/// The parts of a path with backslashes, without empty ones and ".".
std::vector<std::string_view> path_parts(std::string_view path) {
    std::vector<std::string_view> parts = split(path, "\\");
    std::erase_if(parts, [](std::string_view part) { return part.empty() || part == "."; });
    return parts;
}

std::string first_of_rooted(std::string_view path) {
    const auto parts = path_parts(path);
    return path.starts_with('\\') && !parts.empty() ? ascii_lower(parts.front()) : "";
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
    PathForm{[](std::string_view p) {
                 return p.starts_with(R"(\\)") ||
                        std::ranges::find(network_mount_folders, first_of_rooted(p)) != network_mount_folders.end();
             },
             "是网络共享路径"},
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
                 const std::string first = first_of_rooted(p);
                 return first == "dev" || first == "proc" || first == "sys" ||
                        std::ranges::any_of(path_parts(p), is_device_name);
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

namespace {

/// A name of one folder entry, as drivers and udev give ports: letters, digits and a few marks, without "..".
bool is_port_name(std::string_view name) {
    return !name.empty() && !name.contains("..") && std::ranges::all_of(name, [](char c) {
        return is_ascii_alphanumeric(c) || std::string_view("_.:+-").contains(c);
    });
}

bool is_number(std::string_view text) {
    return !text.empty() && text.size() <= 3 && std::ranges::all_of(text, is_ascii_digit);
}

/// Where a port's device lies, and what may follow there. A terminal of a serial driver is named by a capital after
/// "tty" (ttyS0, ttyUSB0, ttyACM0, ttyAMA0); "tty" with a digit or a small letter is a console or a pseudo-terminal,
/// whose owner's typing the port would take.
struct PortForm {
    std::string_view prefix;
    bool (*rest)(std::string_view name);
};

constexpr std::array port_forms{
    PortForm{"/dev/tty", [](std::string_view name) { return is_port_name(name) && name[0] >= 'A' && name[0] <= 'Z'; }},
    PortForm{"/dev/ttymxc", is_number},
    PortForm{"/dev/tty.", is_port_name},
    PortForm{"/dev/cu.", is_port_name},
    PortForm{"/dev/rfcomm", is_number},
    PortForm{"/dev/serial/by-id/", is_port_name},
    PortForm{"/dev/serial/by-path/", is_port_name},
};

bool is_windows_port(std::string_view device) {
    const std::string lower = ascii_lower(replace_all(device, "/", "\\"));
    const std::string_view name = lower.starts_with(R"(\\.\)") ? std::string_view(lower).substr(4) : lower;
    return name.starts_with("com") && is_number(name.substr(3)) && name.substr(3) != "0";
}

}  // namespace

std::optional<std::string_view> foreign_serial_port_refusal(std::string_view device) {
    device = trim(device);
    if (is_windows_port(device)) return std::nullopt;
    const bool is_port = std::ranges::any_of(port_forms, [&](const PortForm& form) {
        return device.starts_with(form.prefix) && form.rest(device.substr(form.prefix.size()));
    });
    return is_port ? std::nullopt : std::optional<std::string_view>("不是串口的设备名 (如 COM3 或 /dev/ttyUSB0)");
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
