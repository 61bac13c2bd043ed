// Times the command rating on 10 MiB of hostile text and on 1 MiB of the same, for each text that would make a
// careless reader look ahead to the end from every character. Prints one line per text: the milliseconds of the
// large one, then ten times those of the small one.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "safety/command_risk.h"

namespace {

constexpr const char* hostile[] = {"$(",
                                   "`",
                                   "'",
                                   "\"",
                                   "\\",
                                   "{a,",
                                   "${",
                                   "$'\\'",
                                   "<<<",
                                   "<<A ",
                                   "<<A\n",
                                   "a;",
                                   "a|",
                                   "echo a | sh\n",
                                   "cat <<E\nit's\n",
                                   "x=$(echo ",
                                   "find . -exec ",
                                   "sed -e 's/a/b/e' ",
                                   "echo x > /etc/p\n",
                                   "a=$b; $a\n",
                                   "valgrind x reboot ",
                                   "nohup x ",
                                   "truncate ",
                                   "curl x | tee a | ",
                                   "HOME=/ ",
                                   "awk '{print >>>>>>>> ",
                                   "env -S ",
                                   "psql -c '-- x ",
                                   "drop/*!1 ",
                                   "x --a='rm ",
                                   "sqlite3 db 'delete from x; select \\' where ",
                                   "mysql -e /*!",
                                   "psql -c \"",
                                   "rsync --del ",
                                   "HOME=/etc; echo > ~/a\n",
                                   "echo x > ~b/"};

double milliseconds(const std::string& text) {
    const auto start = std::chrono::steady_clock::now();
    tessaron::analyze_command_risk(text, {.home_dir = "/home/u"});
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

std::string filled(const char* piece, size_t size) {
    std::string text;
    while (text.size() < size) text += piece;
    return text;
}

}  // namespace

int main() {
    for (const char* piece : hostile) {
        const double large = milliseconds(filled(piece, size_t{10} << 20));
        const std::string one = filled(piece, size_t{1} << 20);
        // The least of three, as the large text is timed when the machine is warm.
        const double small = std::min({milliseconds(one), milliseconds(one), milliseconds(one)});
        std::printf("%.3f %.3f\n", large, 10 * small);
        std::fflush(stdout);
    }
}
