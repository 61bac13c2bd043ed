/*
 * Removes, detects or applies the control sequences in terminal output. All three functions
 * measure a sequence with the same helper, so they agree on where it ends. Rendering replays the
 * text on a row of cells with a cursor and writes the row out at each line feed and at the end of
 * the text.
 */
#include "base/terminal_escapes.h"

#include <algorithm>
#include <vector>

#include "base/text.h"
#include "base/utf8.h"

namespace tessaron {
namespace {

/// How much of `rest`, the text after an ESC, belongs to that sequence.
size_t sequence_size(std::string_view rest) {
    if (rest.starts_with('[')) {
        // The sequence runs to its first byte from '@' to '~': "[2Kab" gives 3. Without such a
        // byte the search ends at the end of `rest`, and the minimum takes off the one added too
        // many.
        const auto* const final =
            std::find_if(rest.begin() + 1, rest.end(), [](char c) { return c >= '@' && c <= '~'; });
        return std::min<size_t>(final - rest.begin() + 1, rest.size());
    }
    if (rest.starts_with(']')) {
        // This kind ends with a bell or with ESC and a backslash, and the terminator counts as
        // part of it.
        for (size_t i = 1; i < rest.size(); ++i) {
            if (rest[i] == '\a' || (rest[i] == '\\' && rest[i - 1] == '\x1B')) return i + 1;
        }
        return rest.size();
    }
    return first_chars(rest, 1).size();
}

}  // namespace

std::string strip_terminal_escapes(std::string_view text, bool keep_returns) {
    std::string plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x1B') {
            // This lands on the last byte of the sequence, and the loop's own increment steps past
            // it.
            i += sequence_size(text.substr(i + 1));
        } else if (keep_returns || text[i] != '\r') {
            plain += text[i];
        }
    }
    return plain;
}

bool edits_its_lines(std::string_view text) {
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        // A return before a line feed only ends the line, and one at the very end has overwritten
        // nothing yet.
        if (c == '\b' || (c == '\r' && at + 1 < text.size() && text[at + 1] != '\n')) return true;
        if (c == '\x1B' && at + 2 < text.size() && text[at + 1] == '[') {
            const size_t size = sequence_size(text.substr(at + 1));
            // `size` counts from the '[', so `at + size` is the final byte. A sequence cut off by
            // the end of the text shows a parameter byte here, which matches none of the letters.
            const char final = text[std::min(at + size, text.size() - 1)];
            if (std::string_view("DCKPG@X").contains(final)) return true;
        }
    }
    return false;
}

std::string rendered_lines(std::string_view text) {
    // A line's cells, each a character of one or more bytes with the marks that combine with it; a wide character's
    // second cell is empty. The line is written out at its line feed.
    constexpr size_t widest = 4096;
    std::string shown;
    std::vector<std::string> cells;
    size_t cursor = 0;
    const auto put = [&](std::string_view character, size_t width) {
        if (width == 0) {
            // A mark joins the character before the cursor, the first cell of a wide one.
            size_t joined = std::min(cursor, cells.size());
            while (joined > 0 && cells[joined - 1].empty()) --joined;
            if (joined > 0) {
                cells[joined - 1] += character;
                return;
            }
            // With nothing before it to join, the mark gets a cell of its own.
            width = 1;
        }
        // Bounds the memory that a line can take, since moves to the right can put the cursor far
        // out. What lies beyond is dropped.
        if (cursor + width > widest) return;
        // The cursor may stand past the end after a move to the right; the gap becomes blanks.
        if (cursor + width > cells.size()) cells.resize(cursor + width, " ");
        // A wide character written over in half leaves a blank in its other half, as a terminal shows it.
        for (size_t cell = cursor; cell < cursor + width; ++cell) {
            if (cells[cell].empty() && cell > 0) cells[cell - 1] = " ";
            if (cell + 1 < cells.size() && cells[cell + 1].empty()) cells[cell + 1] = " ";
        }
        cells[cursor] = std::string(character);
        if (width == 2) cells[cursor + 1].clear();
        cursor += width;
    };
    const auto end_line = [&] {
        for (const std::string& cell : cells) shown += cell;
        cells.clear();
        cursor = 0;
    };
    for (size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == '\n' || text.substr(at, 2) == "\r\n") {
            end_line();
            shown += text.substr(at, c == '\n' ? 1 : 2);
            at += c == '\n' ? 1 : 2;
        } else if (c == '\r') {
            cursor = 0;
            ++at;
        } else if (c == '\b') {
            cursor -= std::min<size_t>(cursor, 1);
            ++at;
        } else if (c == '\x1B') {
            const size_t size = sequence_size(text.substr(at + 1));
            const std::string_view sequence = text.substr(at + 1, size);
            at += 1 + size;
            if (!sequence.starts_with('[') || sequence.size() < 2) continue;
            const std::string_view parameters = sequence.substr(1, sequence.size() - 2);
            size_t count = 0;
            for (const char digit : parameters) {
                if (digit < '0' || digit > '9') break;
                // Capping after every digit keeps a long run of digits from overflowing.
                count = std::min<size_t>(count * 10 + size_t(digit - '0'), widest);
            }
            // A missing or zero count means one for the moves and edits, while 'K' needs the raw
            // `count` to tell its modes apart.
            const size_t n = std::max<size_t>(count, 1);
            switch (sequence.back()) {
                case 'D': cursor -= std::min(cursor, n); break;
                case 'C': cursor = std::min(cursor + n, widest); break;
                // Columns count from 1 in the sequence and from 0 here, so "[5G" puts the cursor
                // at 4.
                case 'G': cursor = std::min(n - 1, widest); break;
                case 'K':
                    if (count == 0 && cursor < cells.size()) cells.resize(cursor);
                    if (count == 1) std::fill(cells.begin(), cells.begin() + std::min(cursor + 1, cells.size()), " ");
                    // The cells are blanked, not removed, and the cursor stays where it is.
                    if (count == 2) cells.assign(cells.size(), " ");
                    break;
                case 'X':
                    for (size_t cell = cursor; cell < std::min(cursor + n, cells.size()); ++cell) cells[cell] = " ";
                    break;
                case 'P':
                    if (cursor < cells.size())
                        cells.erase(cells.begin() + cursor, cells.begin() + std::min(cursor + n, cells.size()));
                    break;
                case '@':
                    if (cursor < cells.size()) cells.insert(cells.begin() + cursor, std::min(n, widest), " ");
                    if (cells.size() > widest) cells.resize(widest);
                    break;
                default: break;
            }
        } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
            ++at;
        } else {
            const DecodedChar next = decode_char(text.substr(at));
            // At least one byte is taken, so the loop moves on whatever the decoder reports.
            const size_t size = std::max<size_t>(next.size, 1);
            put(text.substr(at, size), next.valid ? terminal_cells(next.code) : 1);
            at += size;
        }
    }
    end_line();
    return shown;
}

}  // namespace tessaron
