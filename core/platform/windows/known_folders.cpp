#include "platform/known_folders.h"

#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/windows/win32.h"

#include <shlobj.h>

namespace tessaron::platform {
namespace {

const KNOWNFOLDERID& identifier_of(KnownFolder folder) {
    switch (folder) {
        case KnownFolder::home: return FOLDERID_Profile;
        case KnownFolder::roaming_data: return FOLDERID_RoamingAppData;
        case KnownFolder::local_data: return FOLDERID_LocalAppData;
        case KnownFolder::desktop: return FOLDERID_Desktop;
        case KnownFolder::downloads: return FOLDERID_Downloads;
        case KnownFolder::documents: return FOLDERID_Documents;
    }
    std::unreachable();
}

}  // namespace

std::optional<Path> known_folder(KnownFolder folder) {
    wchar_t* text = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(identifier_of(folder), KF_FLAG_DONT_VERIFY, nullptr, &text);
    const std::unique_ptr<wchar_t, decltype(&::CoTaskMemFree)> owned(text, &::CoTaskMemFree);
    if (FAILED(result)) return std::nullopt;
    return Path(text);
}

Path ssh_server_folder() {
    wchar_t* text = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_ProgramData, KF_FLAG_DONT_VERIFY, nullptr, &text);
    const std::unique_ptr<wchar_t, decltype(&::CoTaskMemFree)> owned(text, &::CoTaskMemFree);
    return (FAILED(result) ? Path(LR"(C:\ProgramData)") : Path(text)) / L"ssh";
}

Path temporary_folder() {
    return windows::wide_text_from([](wchar_t* text, DWORD size) { return ::GetTempPathW(size, text); })
        .value_or(LR"(C:\Windows\Temp)");
}

std::vector<Path> file_system_roots() {
    std::vector<Path> roots;
    const DWORD drives = ::GetLogicalDrives();
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        const Path root = letter + std::wstring(L":\\");
        if ((drives >> (letter - L'A') & 1) != 0 && path_exists(root)) roots.push_back(root);
    }
    return roots;
}

std::optional<Path> executable_path() {
    const auto path =
        windows::wide_text_from([](wchar_t* text, DWORD size) { return ::GetModuleFileNameW(nullptr, text, size); });
    if (!path) return std::nullopt;
    return *path;
}

std::vector<Path> program_search_path() {
    return split_path_list(environment_variable("PATH").value_or(""), ';');
}

}  // namespace tessaron::platform
