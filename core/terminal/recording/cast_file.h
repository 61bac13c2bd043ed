#pragma once

#include "base/clock.h"
#include "base/utf8.h"
#include "platform/file.h"
#include "terminal/pane_stream.h"
#include "terminal/recording/redacted_stream.h"

namespace tessaron {

/// No recording grows beyond this, and none that is larger is read.
inline constexpr uint64_t recording_size_limit = 64 * 1024 * 1024;

/// One recording being written, in the asciicast v2 format, with secrets redacted over each stream as it joins up:
/// output a line at a time, input a typed line at a time. Each event goes to the file as a whole line once it is
/// redacted, so a crash of the program loses none that was. An event that cannot be written is dropped.
class CastFile {
public:
    /// Creates `folder` if need be, and in it a file named after the title and the time.
    static Result<CastFile> create(const Path& folder, std::string_view title, TerminalSize size, uint64_t size_limit,
                                   const SavedSecretSource& known = {});

    std::string name() const;

    void add_output(std::string_view bytes);
    void add_input(std::string_view text);
    /// Keys typed at a prompt for a secret, which are not written: what they typed is masked wherever it appears after.
    void add_answer(std::string_view keys);
    void add_resize(TerminalSize size);
    /// Writes the start of a character whose end never came.
    void finish();

private:
    CastFile(platform::File file, uint64_t size, uint64_t size_limit, const SavedSecretSource& known)
        : file_(std::move(file)),
          size_(size),
          size_limit_(size_limit),
          redacted_output_(known),
          redacted_input_(known) {}

    void add_text(std::string_view code, std::string_view text);
    void add_event(std::string_view code, std::string_view text);

    platform::File file_;
    uint64_t size_;
    uint64_t size_limit_;
    bool full_ = false;
    Stopwatch since_start_;
    Utf8Stream output_;
    RedactedOutput redacted_output_;
    RedactedInput redacted_input_;
};

}  // namespace tessaron
