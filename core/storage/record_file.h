#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "base/guarded.h"
#include "base/result.h"
#include "storage/folder_owner.h"

namespace tessaron {

/// A JSON file of the data folder and its content in memory.
///
/// Reading never waits for the disk and may be done anywhere. Changes follow one another and block until the file is
/// saved, so they belong on the blocking pool.
template <class Content>
class RecordFile {
public:
    RecordFile(Path path, Content content);

    /// The content as it is now; later changes leave it alone.
    std::shared_ptr<const Content> read() const { return current_.copy(); }

    /// Changes the content and saves it. A change that cannot be saved is dropped: what is in memory is what the next
    /// start reads back.
    Result<void> update(const std::function<void(Content&)>& change);

    /// All or nothing: the change takes effect only if it succeeds and is saved.
    Result<void> commit(const std::function<Result<void>(Content&)>& change);

    /// For a file that another program writes too: reads it again now, and from then on before every change, so that
    /// saving does not undo what the other has saved.
    Result<void> follow_other_writers();

    /// Saves only while `owner`, which outlives this, still holds the folder.
    void save_while_held(const FolderOwner& owner) { owner_ = &owner; }

private:
    Result<void> catch_up();

    const Path path_;
    std::mutex writing_;
    bool has_other_writers_ = false;
    const FolderOwner* owner_ = nullptr;
    Guarded<std::shared_ptr<const Content>> current_;
};

}  // namespace tessaron
