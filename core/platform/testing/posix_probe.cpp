#include <sys/ioctl.h>

#include "probe.h"

int main() {
    // This name opens only for a process that has a controlling terminal.
    std::FILE* terminal = std::fopen("/dev/tty", "w");
    return run_probe(stdin, terminal, [] {
        winsize size{};
        ::ioctl(fileno(stdout), TIOCGWINSZ, &size);
        return std::to_string(size.ws_col) + 'x' + std::to_string(size.ws_row);
    });
}
