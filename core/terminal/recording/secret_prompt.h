#pragma once

#include <string>
#include <string_view>

namespace tessaron {

/// Follows a pane to tell whether the other side is asking for a password or a passphrase.
class SecretPrompt {
public:
    void saw_output(std::string_view bytes);
    /// Enter and Ctrl+C answer the prompt.
    void saw_input(std::string_view text);
    bool is_open() const;

private:
    std::string recent_output_;
};

}  // namespace tessaron
