/*
 * Passes each pane's output, input and resizes to its `CastFile` while one is open, and keeps
 * typed secrets out of it. A `Track` with a lock of its own holds a pane's prompt state and file.
 * The map's lock covers only looking up, adding, copying and erasing, so a file write holds up
 * just its own pane. Output creates a track even without a recording, so that an open prompt is
 * known when one starts.
 */
#include "terminal/recording/recorder.h"

#include "terminal/recording/secret_prompt.h"

namespace tessaron {

struct Recorder::Track {
    SecretPrompt prompt;
    std::optional<CastFile> file;
    std::string answer;  ///< the keys typed at an open prompt, to the end of its line

    std::optional<std::string> stop() {
        if (!file) return std::nullopt;
        file->finish();
        // The exchange empties `file`, so a second stop gives no name.
        return std::exchange(file, std::nullopt)->name();
    }
};

Result<std::string> Recorder::start_recording(const std::string& pane_id, std::string_view title, TerminalSize size) {
    // Created before the track is touched, so a failure leaves a running recording as it was.
    CastFile file = TRY(CastFile::create(folder_, title, size, size_limit_, known_));
    const TrackPtr found = find_or_add(pane_id);
    const auto track = found->lock();
    track->stop();
    return track->file.emplace(std::move(file)).name();
}

std::optional<std::string> Recorder::stop_recording(const std::string& pane_id) {
    const TrackPtr found = find(pane_id);
    return found ? found->lock()->stop() : std::nullopt;
}

void Recorder::stop_all_recordings() {
    // Works on a copy, so the map is not locked while files are finished; the shared pointers keep
    // the tracks alive.
    for (const auto& [pane_id, track] : tracks_.copy()) track->lock()->stop();
}

void Recorder::record_output(const std::string& pane_id, std::string_view bytes) {
    const TrackPtr found = find_or_add(pane_id);
    const auto track = found->lock();
    track->prompt.saw_output(bytes);
    if (track->file) track->file->add_output(bytes);
}

void Recorder::record_input(const std::string& pane_id, std::string_view text) {
    const TrackPtr found = find(pane_id);
    // Without a track there has been no output, hence neither a prompt nor a recording.
    if (!found) return;
    const auto track = found->lock();
    if (!track->prompt.is_open()) {
        if (track->file) track->file->add_input(text);
    } else {
        // The answer is not written, and what it typed is masked where the prompt echoes it or the pane shows it later.
        constexpr size_t longest_answer = 4 << 10;
        // Enter, a line feed or Ctrl-C ends the answer. Typing "s" and then "3\r" gives the answer
        // "s3"; anything behind the line end in the same text is not written either.
        const size_t end = text.find_first_of("\r\n\x03");
        track->answer += text.substr(0, std::min(end, longest_answer));
        // Each call adds at most 4096 bytes before this cut, so the answer never holds more than
        // 8192.
        if (track->answer.size() > longest_answer) track->answer.resize(longest_answer);
        if (end != std::string_view::npos) {
            if (track->file) track->file->add_answer(track->answer);
            track->answer.clear();
        }
    }
    // Comes last, because the Enter that ends an answer may close the prompt, and the keys would
    // then be recorded as plain input.
    track->prompt.saw_input(text);
}

void Recorder::record_resize(const std::string& pane_id, TerminalSize size) {
    const TrackPtr found = find(pane_id);
    if (!found) return;
    const auto track = found->lock();
    if (track->file) track->file->add_resize(size);
}

void Recorder::end_pane(const std::string& pane_id) {
    stop_recording(pane_id);
    // Drops the prompt state too, so a later pane with this id starts afresh.
    tracks_.lock()->erase(pane_id);
}

Recorder::TrackPtr Recorder::find(const std::string& pane_id) const {
    const auto tracks = tracks_.lock();
    const auto entry = tracks->find(pane_id);
    return entry == tracks->end() ? nullptr : entry->second;
}

Recorder::TrackPtr Recorder::find_or_add(const std::string& pane_id) {
    const auto tracks = tracks_.lock();
    TrackPtr& track = (*tracks)[pane_id];
    // Filled under the same lock that added the entry, so `find` never meets a null track in the
    // map.
    if (!track) track = std::make_shared<Guarded<Track>>();
    return track;
}

}  // namespace tessaron
