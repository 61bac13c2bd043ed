#pragma once

#include <string>
#include <string_view>

namespace tessaron {

/// Follows a pane to tell whether the other side is asking for a password or a passphrase. A prompt that was open when
/// its answer began stays open until the answer ends, whatever the output shows meanwhile: a prompt that echoes what
/// is typed no longer ends its line as a prompt does.
class SecretPrompt {
public:
    void saw_output(std::string_view bytes);
    /// Enter and Ctrl+C answer the prompt.
    void saw_input(std::string_view text);
    bool is_open() const;

private:
    bool is_shown() const;

    std::string recent_output_;
    bool answering_ = false;
};

}  // namespace tessaron
