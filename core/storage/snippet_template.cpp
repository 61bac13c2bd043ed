#include "storage/snippet_template.h"

#include "base/text.h"

namespace tessaron {

Result<std::string> render_snippet_template(std::string_view text, const std::map<std::string, std::string>& variables,
                                            const SnippetValuePlacer& place) {
    std::string result;
    for (;;) {
        const auto opened = split_once(text, "{{");
        const auto closed = opened ? split_once(opened->second, "}}") : std::nullopt;
        if (!closed) return result.append(text);
        result += opened->first;
        text = closed->second;

        const std::string_view key = trim(closed->first);
        if (key.starts_with('.')) {
            result.append("{{").append(closed->first).append("}}");
            continue;
        }
        const auto [name, fallback] = split_once(key, ":").value_or(std::pair(key, ""));
        const auto found = variables.find(std::string(trim(name)));
        if (found == variables.end()) {
            result += trim(fallback);
        } else {
            result += place ? TRY(place(result, found->second)) : found->second;
        }
    }
}

std::string render_snippet_template(std::string_view text, const std::map<std::string, std::string>& variables) {
    return *render_snippet_template(text, variables, nullptr);
}

}  // namespace tessaron
