#include <io.h>
#include <windows.h>

#include "probe.h"

int main(int count, char** arguments) {
    // A copy of the probe stands in for wsl.exe.
    if (count == 3 && arguments[1] == std::string("-l") && arguments[2] == std::string("-q")) {
        return std::puts("Debian\nopenSUSE-15.6") < 0 ? 1 : 0;
    }
    // Wine attaches a child to its pseudo console, but gives it no standard handles.
    static std::FILE* screen = std::fopen("CONOUT$", "w+");
    return run_probe(std::fopen("CONIN$", "r"), screen, [] {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        ::GetConsoleScreenBufferInfo(reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(screen))), &info);
        return std::to_string(info.dwSize.X) + 'x' + std::to_string(info.dwSize.Y);
    });
}
