/*
 * Prints one line about the terminal and its environment, then answers words until the input ends
 * or a flush fails.
 */
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

/// The conversation of `fixtures::terminal_probe`.
inline int run_probe(std::FILE* in, std::FILE* out, std::string (*size)()) {
    const char* term = std::getenv("TERM");
    const char* withheld = std::getenv("TESSARON_PROBE_WITHHELD");
    std::fprintf(out, "size=%s term=%s marker=%s withheld=%s\n", size().c_str(), term != nullptr ? term : "",
                 std::filesystem::exists("marker") ? "yes" : "no", withheld != nullptr ? withheld : "(none)");
    char word[64];
    // The flush sends each reply out before the next read blocks; 63 characters and a NUL fill
    // word.
    while (std::fflush(out) == 0 && std::fscanf(in, "%63s", word) == 1) {
        std::fprintf(out, "heard %s at %s\n", word, size().c_str());
    }
    return 0;
}
