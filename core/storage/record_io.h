#pragma once

#include "base/files.h"
#include "base/record.h"
#include "base/text.h"
#include "crypto/secret.h"

namespace tessaron {

/// None when the file is missing, `blank` when it holds only white space.
template <class Content>
Result<std::optional<Content>> read_record_file(const Path& path, Content blank = {}) {
    auto read = read_text_file(path);
    if (!read && is_missing_file(read.error())) return std::nullopt;
    const Secret text = TRY(with_context(std::move(read), "failed reading {}", path));
    if (is_blank(text.text())) return blank;
    return TRY(with_context(json::from_text<Content>(text.text()), "failed parsing {}", path));
}

template <class Content>
Result<void> save_record_file(const Path& path, const Content& content) {
    const Secret text = json::to_text(content, json::Style::pretty);
    return write_file_atomic(path, text.text());
}

}  // namespace tessaron
