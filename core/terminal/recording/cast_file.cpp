/*
 * Writes a recording as a header line followed by one JSON array per event. Output passes through
 * `output_`, which joins split characters, then through a redactor that holds text back until it
 * can be judged; input goes to a redactor of its own. What comes out gets a time and is appended
 * at `size_`, until the size limit ends the recording. `finish` has to be called last, or the text
 * still held back is lost.
 */
#include "terminal/recording/cast_file.h"

#include <cmath>

#include "base/files.h"
#include "base/json_writer.h"
#include "base/text.h"
#include "base/uuid.h"
#include "platform/file_system.h"

namespace tessaron {
namespace {

constexpr size_t title_chars_in_name = 40;

std::string cleaned_title(std::string_view title) {
    std::string cleaned;
    for (title = first_chars(title, title_chars_in_name); !title.empty();
         title.remove_prefix(decode_char(title).size)) {
        // Looks only at a character's first byte, so a character of several bytes becomes one
        // underscore: "生产" gives "__". A second dot in a row is replaced too: "a..b" gives "a._b".
        const char c = title.front();
        // The library refuses a name with "..".
        const bool stays = is_ascii_alphanumeric(c) || c == '-' || (c == '.' && !cleaned.ends_with('.'));
        cleaned += stays ? c : '_';
    }
    return cleaned.empty() ? "session" : cleaned;
}

// Compact style keeps the header on one line, which the library relies on when it reads up to the
// first newline.
std::string header_line(std::string_view title, TerminalSize size, WallTime start) {
    json::Writer line(json::Style::compact);
    line.value(json::Object{{"env", json::Object{{"TERM", "xterm-256color"}}},
                            {"height", size.rows},
                            {"timestamp", unix_seconds(start)},
                            {"title", title},
                            {"version", 2},
                            {"width", size.cols}});
    return line.take() + '\n';
}

std::string event_line(double seconds, std::string_view code, std::string_view text) {
    json::Writer line(json::Style::compact);
    line.begin_array();
    // Rounds to milliseconds: 1.23456 becomes 1.235.
    line.number(std::round(seconds * 1000) / 1000);
    line.string(code);
    line.string(text);
    line.end_array();
    return line.take() + '\n';
}

}  // namespace

Result<CastFile> CastFile::create(const Path& folder, std::string_view title, TerminalSize size, uint64_t size_limit,
                                  const SavedSecretSource& known) {
    TRY(platform::create_folders(folder, platform::Access::owner_only));
    const WallTime start = wall_time();
    const Path path = folder / fmt::format("{}_{}_{}.cast", cleaned_title(title), format_utc("%Y%m%d-%H%M%S", start),
                                           new_uuid().substr(0, 6));
    // `create_new` makes a clash of names an error instead of overwriting an earlier recording.
    auto file = TRY(
        with_context(open_for_writing(path, platform::OpenMode::create_new, {.access = platform::Access::owner_only}),
                     "failed creating recording file"));
    const std::string header = header_line(title, size.usable(), start);
    TRY(file.write_at(0, header));
    // The header counts towards the limit, and the first event is written right behind it.
    return CastFile(std::move(file), header.size(), size_limit, known);
}

std::string CastFile::name() const {
    return platform::path_to_utf8(file_.path().filename());
}

void CastFile::add_output(std::string_view bytes) {
    if (!full_) add_text("o", redacted_output_.feed(output_.feed(bytes)));
}

void CastFile::add_input(std::string_view text) {
    add_text("i", redacted_input_.feed(text));
}

void CastFile::add_answer(std::string_view keys) {
    // Keys that cannot be followed are masked as typed, less what they move and rub out with.
    std::string answer = typed_line(keys).value_or("");
    if (answer.empty()) {
        for (const char c : keys) {
            // The cast matters where `char` is signed: bytes from 0x80 up would be negative and
            // fall out of a UTF-8 answer.
            if (static_cast<unsigned char>(c) >= 0x20 && c != '\x7f') answer += c;
        }
    }
    // A blank answer is not remembered, as masking it would hit ordinary spaces.
    if (trim(answer).empty()) return;
    redacted_output_.remember(answer);
    redacted_input_.remember(std::move(answer));
}

// Half a character stays in `output_` across the resize, so that its remaining bytes can still
// complete it.
void CastFile::add_resize(TerminalSize size) {
    // What was shown before the resize is written before it, so that it plays back at the width it was drawn for.
    add_text("o", redacted_output_.finish());
    add_event("r", fmt::format("{}x{}", size.usable().cols, size.usable().rows));
}

void CastFile::finish() {
    add_text("i", redacted_input_.finish());
    add_text("o", redacted_output_.feed(output_.finish()) + redacted_output_.finish());
}

void CastFile::add_text(std::string_view code, std::string_view text) {
    // The redactors return nothing while they hold a line back, and that must not become an empty
    // event.
    if (!text.empty()) add_event(code, text);
}

void CastFile::add_event(std::string_view code, std::string_view text) {
    const std::string line = event_line(since_start_.seconds(), code, text);
    // Once a line does not fit, `full_` stays set, so a shorter one later cannot leave a gap
    // before it. With a limit of 300, "fits" is written, a line of 300 dots is not, and neither is
    // the "late" after it. A line that reaches the limit exactly still goes in.
    full_ = full_ || size_ + line.size() > size_limit_;
    if (full_) return;
    if (file_.write_at(size_, line)) {
        // Moves on only after a full write, so the next event takes the place of one that failed.
        size_ += line.size();
    } else {
        std::ignore = file_.truncate(size_);  // half a line would make the file unplayable
    }
}

}  // namespace tessaron
