#include "terminal/zmodem/capture.h"

#include <charconv>

#include "base/files.h"
#include "base/paths.h"
#include "base/text.h"
#include "base/utf8.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "terminal/zmodem/framing.h"

namespace tessaron::zmodem {
namespace {

bool is_forbidden_in_name(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || std::u32string_view(U"\"*/:<>?\\|").contains(code);
}

/// The names "name.ext", "name (1).ext", "name (2).ext", ...
Path numbered_name(const Path& folder, const Path& wanted, size_t number) {
    if (number == 0) return folder / wanted;
    return folder / Path(wanted.stem()).concat(fmt::format(" ({})", number)).concat(wanted.extension().native());
}

/// The word at `index` of what follows the name in the file's information: its length, time, mode, ... in turn.
std::optional<std::string_view> info_field(std::string_view info, size_t index) {
    const size_t start = info.find('\0');
    if (start == std::string_view::npos) return std::nullopt;
    std::string_view rest = info.substr(start + 1);
    rest = rest.substr(0, rest.find('\0'));
    for (size_t skipped = 0; skipped < index; ++skipped) {
        const size_t space = rest.find(' ');
        if (space == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(space + 1);
    }
    rest = rest.substr(0, rest.find(' '));
    return rest.empty() ? std::nullopt : std::optional(rest);
}

/// The sender's permissions, as the copy has them from its first byte, since a private file stays private on the way;
/// the user may always read and write it. Where the sender does not say, or says what cannot be read, nothing shows
/// that the file is not private: the user's alone.
uint32_t received_permissions(std::string_view info) {
    const std::optional<std::string_view> mode = info_field(info, 2);
    uint32_t bits = 0;
    if (!mode) return 0600;
    const auto [end, error] = std::from_chars(mode->data(), mode->data() + mode->size(), bits, 8);
    if (error != std::errc() || end != mode->data() + mode->size()) return 0600;
    return (bits & 0777) | 0600;
}

/// A file is written under a name of its own, and takes its real one only once it is whole.
Result<platform::File> create_partial(const Path& folder, const std::string& name, uint32_t permissions) {
    const Path wanted = platform::path_from_utf8(fmt::format(".{}.tessaron.part", name));
    for (size_t number = 0;; ++number) {
        const Path path = numbered_name(folder, wanted, number);
        auto file = open_for_writing(path, platform::OpenMode::create_new, {.permissions = permissions});
        if (file) return *std::move(file);
        if (!platform::file_status(path, platform::Links::no_follow)) return fail(file.error());
        if (file.error().code() != std::errc::file_exists) return fail(file.error());
    }
}

/// Moves a whole file to the first name that is still free: nothing that is there already is replaced.
Result<Path> move_under_free_name(const Path& partial, const Path& folder, const std::string& name) {
    const Path wanted = platform::path_from_utf8(name);
    for (size_t number = 0;; ++number) {
        const Path path = numbered_name(folder, wanted, number);
        const auto moved = platform::rename_without_replacing(partial, path);
        if (moved) return path;
        if (!platform::file_status(path, platform::Links::no_follow)) return fail(moved.error());
    }
}

class Extraction {
public:
    Extraction(std::string_view capture, const Path& folder) : rest_(capture), folder_(folder) {}

    ~Extraction() { discard(); }

    Result<SavedCapture> run() {
        while (const auto header = parse_header(rest_)) {
            if (header->type == Frame::zfile) TRY(begin_file(*header));
            if (header->type == Frame::zdata) TRY(append_data(*header));
            if (header->type == Frame::zeof) TRY(end_file(*header));
            saved_.reached_zfin = header->type == Frame::zfin;
            if (saved_.reached_zfin) break;
        }
        TRY(check_none_unfinished());
        return std::move(saved_);
    }

private:
    struct Incoming {
        platform::File file;
        std::string info;
        uint64_t size = 0;
        /// Set by a ZEOF that did not fit; the sender may yet go back and mend the gap.
        std::optional<uint32_t> announced_size;
    };

    Result<void> begin_file(const Header& header) {
        const auto info = parse_subpacket(rest_, header.crc);
        const bool is_repeat = info && incoming_ && incoming_->size == 0 && incoming_->info == info->data;
        if (!info || is_repeat) return ok();
        TRY(check_none_unfinished());
        auto file = TRY(create_partial(folder_, received_file_name(info->data), received_permissions(info->data)));
        incoming_.emplace(std::move(file), info->data);
        return ok();
    }

    Result<void> append_data(const Header& header) {
        const bool fits = incoming_ && header.word == incoming_->size;
        while (const auto subpacket = parse_subpacket(rest_, header.crc)) {
            if (fits) {
                TRY(incoming_->file.write(subpacket->data));
                incoming_->size += subpacket->data.size();
            }
            if (subpacket->ends_frame()) break;
        }
        return ok();
    }

    Result<void> end_file(const Header& header) {
        if (!incoming_) return ok();
        incoming_->announced_size = header.word;
        if (header.word != incoming_->size) return ok();
        TRY(incoming_->file.sync_and_close());
        const Path path =
            TRY(move_under_free_name(incoming_->file.path(), folder_, received_file_name(incoming_->info)));
        saved_.files.push_back({display_path(path), incoming_->size});
        incoming_.reset();
        return ok();
    }

    /// A file that has begun and not ended is an error, whatever else the capture holds.
    Result<void> check_none_unfinished() {
        if (!incoming_) return ok();
        const std::string name = received_file_name(incoming_->info);
        const uint64_t received = incoming_->size;
        const std::optional<uint64_t> size =
            incoming_->announced_size ? std::optional<uint64_t>(*incoming_->announced_size) : stated_size();
        discard();
        if (!size) return fail("ZMODEM file '{}' is incomplete: received {} bytes before the end", name, received);
        return fail("ZMODEM file '{}' is incomplete: received {} of {} bytes", name, received, *size);
    }

    /// The length that the sender put in the file's information, if it did.
    std::optional<uint64_t> stated_size() const {
        std::string_view rest = info_field(incoming_->info, 0).value_or("");
        if (rest.starts_with('+')) rest.remove_prefix(1);
        uint64_t size = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), size);
        return error == std::errc{} && end == rest.data() + rest.size() && !rest.empty() ? std::optional(size)
                                                                                         : std::nullopt;
    }

    void discard() {
        if (!incoming_) return;
        incoming_->file.close();
        std::ignore = platform::remove_file(incoming_->file.path());
        incoming_.reset();
    }

    std::string_view rest_;
    const Path& folder_;
    std::optional<Incoming> incoming_;
    SavedCapture saved_;
};

}  // namespace

std::string received_file_name(std::string_view file_info) {
    std::string_view rest = trim_end(file_info.substr(0, file_info.find('\0')), "/\\");
    rest.remove_prefix(rest.find_last_of("/\\") + 1);
    std::string name;
    while (!rest.empty()) {
        const DecodedChar next = decode_char(rest);
        append_char(name, is_forbidden_in_name(next.code) ? U'_' : next.code);
        rest.remove_prefix(next.size);
    }
    return name.empty() || name == "." || name == ".." ? "zmodem_download.bin" : name;
}

Result<SavedCapture> save_received_files(std::string_view capture, const Path& folder) {
    TRY(platform::create_folders(folder));
    return Extraction(capture, folder).run();
}

}  // namespace tessaron::zmodem
