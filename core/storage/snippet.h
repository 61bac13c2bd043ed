#pragma once

#include "base/record.h"

namespace tessaron {

/// A saved shell command.
struct Snippet {
    std::string id;
    std::string title;
    std::string category;
    std::string command;
    std::string description;
    bool auto_enter = true;
    std::vector<std::string> tags;
    std::optional<std::string> shortcut;
    bool favorite = false;

    void keys(auto& key) {
        key("id", id);
        key("title", title);
        key("category", category);
        key("command", command);
        key("description", description);
        key("autoEnter", auto_enter);
        key("tags", tags);
        key("shortcut", shortcut);
        key("favorite", favorite);
    }
};

/// What a new installation starts with.
std::vector<Snippet> builtin_snippets();

}  // namespace tessaron
