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

/// Refuses what the next start could not read back, which would cost the whole folder then.
template <class Content>
Result<void> save_record_file(const Path& path, const Content& content) {
    const Secret text = json::to_text(content, json::Style::pretty);
    if (text.text().size() > longest_data_file) {
        return fail(CoreError(fmt::format("refusing to save {}: it would hold {:.1f} MiB, more than the {} MiB that a "
                                          "start reads back; nothing was changed",
                                          path, double(text.text().size()) / (1 << 20), longest_data_file >> 20),
                              std::make_error_code(std::errc::file_too_large)));
    }
    return write_file_atomic(path, text.text());
}

}  // namespace tessaron
