/*
 * Changes a record file by copy and swap: the change is made on a private copy, which is saved and
 * only then published. Readers that hold the earlier snapshot are not disturbed.
 */
#include "storage/record_file.h"

#include "storage/core_storage.h"
#include "storage/record_io.h"

namespace tessaron {

template <class Content>
RecordFile<Content>::RecordFile(Path path, Content content)
    : path_(std::move(path)), current_(std::make_shared<const Content>(std::move(content))) {}

template <class Content>
Result<void> RecordFile<Content>::update(const std::function<void(Content&)>& change) {
    return commit([&](Content& content) -> Result<void> {
        change(content);
        return ok();
    });
}

template <class Content>
Result<void> RecordFile<Content>::commit(const std::function<Result<void>(Content&)>& change) {
    // Held until the new content is published, so a `change` must not update or commit the same
    // file itself.
    const std::lock_guard lock(writing_);
    TRY(catch_up());
    const auto next = std::make_shared<Content>(*read());
    TRY(change(*next));
    // Checked after the change and right before the save. A failure at any step up to the save
    // leaves the content in memory as it was.
    if (owner_) TRY(owner_->check_still_held());
    TRY(save_record_file(path_, *next));
    *current_.lock() = next;
    return ok();
}

template <class Content>
Result<void> RecordFile<Content>::follow_other_writers() {
    const std::lock_guard lock(writing_);
    // Set before the first read, so that later changes read the file again even if this read
    // fails.
    has_other_writers_ = true;
    return catch_up();
}

template <class Content>
Result<void> RecordFile<Content>::catch_up() {
    if (!has_other_writers_) return ok();
    // What is in memory serves as the blank value, so neither a missing file nor an empty one
    // wipes it.
    auto stored = TRY(read_record_file(path_, *read()));
    if (stored) *current_.lock() = std::make_shared<const Content>(*std::move(stored));
    return ok();
}

// The member definitions are in this source file, so another content type needs its own line here
// to link.
template class RecordFile<std::vector<HostConfig>>;
template class RecordFile<std::vector<Snippet>>;
template class RecordFile<std::vector<KnownHostRecord>>;
template class RecordFile<AppSettings>;

}  // namespace tessaron
