#include "terminal/zmodem/capture.h"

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

/// Creates "name.ext", or else the first free one of "name (1).ext", "name (2).ext", ...
Result<platform::File> create_under_free_name(const Path& folder, const std::string& name) {
    const Path wanted = platform::path_from_utf8(name);
    Path path = folder / wanted;
    for (size_t number = 1;; ++number) {
        auto file = platform::File::open(path, platform::OpenMode::create_new);
        if (file) return *std::move(file);
        if (!platform::file_status(path, platform::Links::no_follow)) return fail(file.error());
        path = folder / wanted.stem().concat(fmt::format(" ({})", number)).concat(wanted.extension().native());
    }
}

class Extraction {
public:
    Extraction(std::string_view capture, const Path& folder) : rest_(capture), folder_(folder) {}

    Result<SavedCapture> run() {
        while (const auto header = parse_header(rest_)) {
            if (header->type == Frame::zfile) TRY(begin_file(*header));
            if (header->type == Frame::zdata) TRY(append_data(*header));
            if (header->type == Frame::zeof) TRY(end_file(*header));
            saved_.reached_zfin = header->type == Frame::zfin;
            if (saved_.reached_zfin) break;
        }
        TRY(check_not_short());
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
        TRY(check_not_short());
        auto file = TRY(create_under_free_name(folder_, received_file_name(info->data)));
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
        saved_.files.push_back({display_path(incoming_->file.path()), incoming_->size});
        incoming_.reset();
        return ok();
    }

    Result<void> check_not_short() {
        if (!incoming_ || !incoming_->announced_size) return ok();
        incoming_->file.close();
        std::ignore = platform::remove_file(incoming_->file.path());
        return fail("ZMODEM file '{}' is incomplete: received {} of {} bytes", received_file_name(incoming_->info),
                    incoming_->size, *incoming_->announced_size);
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
