#include "storage/record_file.h"

#include "storage/core_storage.h"
#include "storage/record_io.h"

namespace tessaron {

template <class Content>
RecordFile<Content>::RecordFile(Path path, Content content)
    : path_(std::move(path)), current_(std::make_shared<const Content>(std::move(content))) {}

template <class Content>
Result<void> RecordFile<Content>::update(const std::function<void(Content&)>& change) {
    const std::lock_guard lock(writing_);
    const auto next = std::make_shared<Content>(*read());
    change(*next);
    *current_.lock() = next;
    return save_record_file(path_, *next);
}

template <class Content>
Result<void> RecordFile<Content>::commit(const std::function<Result<void>(Content&)>& change) {
    const std::lock_guard lock(writing_);
    const auto next = std::make_shared<Content>(*read());
    TRY(change(*next));
    TRY(save_record_file(path_, *next));
    *current_.lock() = next;
    return ok();
}

template class RecordFile<std::vector<HostConfig>>;
template class RecordFile<std::vector<Snippet>>;
template class RecordFile<std::vector<KnownHostRecord>>;
template class RecordFile<AppSettings>;

}  // namespace tessaron
