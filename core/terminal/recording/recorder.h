#pragma once

#include <map>

#include "base/guarded.h"
#include "terminal/recording/cast_file.h"

namespace tessaron {

/// The recordings that are running, at most one for each pane. Only starting can fail: a recording never disturbs its
/// pane. Usable from any thread; a slow disk holds up only the pane that is written.
class Recorder {
public:
    /// What the program keeps in `known` is masked by its values wherever it appears.
    explicit Recorder(Path folder, uint64_t size_limit = recording_size_limit, SavedSecretSource known = {})
        : folder_(std::move(folder)), size_limit_(size_limit), known_(std::move(known)) {}

    const Path& folder() const { return folder_; }

    /// Gives the new file's name. A recording that the pane had is closed.
    Result<std::string> start_recording(const std::string& pane_id, std::string_view title, TerminalSize size);
    /// Gives the file's name, or none when the pane was not being recorded.
    std::optional<std::string> stop_recording(const std::string& pane_id);
    void stop_all_recordings();

    /// To be given all output, recorded or not: a recording may start at a password prompt.
    void record_output(const std::string& pane_id, std::string_view bytes);
    /// Leaves out what is typed at a password or passphrase prompt.
    void record_input(const std::string& pane_id, std::string_view text);
    void record_resize(const std::string& pane_id, TerminalSize size);
    /// Stops the recording of a pane that has ended, and forgets the pane.
    void end_pane(const std::string& pane_id);

private:
    struct Track;
    using TrackPtr = std::shared_ptr<Guarded<Track>>;

    TrackPtr find(const std::string& pane_id) const;
    TrackPtr find_or_add(const std::string& pane_id);

    const Path folder_;
    const uint64_t size_limit_;
    const SavedSecretSource known_;
    Guarded<std::map<std::string, TrackPtr>> tracks_;
};

}  // namespace tessaron
