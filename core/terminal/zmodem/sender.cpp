#include "terminal/zmodem/sender.h"

#include <map>

#include "base/async.h"
#include "base/scope_exit.h"
#include "base/utf8.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "terminal/zmodem/answers.h"

namespace tessaron::zmodem {
namespace {

constexpr uint32_t block_size = 4096;
constexpr uint32_t acknowledged_every = 2 * block_size;
/// The most that is sent ahead of the receiver, and so the most that a shell gets if the receiver dies.
constexpr uint32_t window_size = 32 * 1024;
constexpr int max_tries = 10;
constexpr Duration settled_after = 500ms;

struct Source {
    platform::File file;
    std::string name;
    uint32_t size;
    /// Told to the receiver, which gives them to its copy: a private file stays private on the way.
    uint32_t permissions;
};

Result<Source> open_source(const Path& path) {
    const auto status = TRY(with_context(platform::file_status(path, platform::Links::no_follow),
                                         "failed reading local file metadata: {}", path));
    if (!status.is_file()) return fail("ZMODEM send requires a regular file: {}", path);
    if (status.size > std::numeric_limits<uint32_t>::max()) {
        return fail("ZMODEM protocol header offsets are limited to 4 GiB; use SFTP for files over 4 GiB ({} bytes)",
                    status.size);
    }
    std::string name = platform::path_to_utf8(path.filename());
    if (name.empty() || !is_utf8(name)) return fail("invalid local filename");
    auto file =
        TRY(with_context(platform::File::open(path, platform::OpenMode::read), "failed opening local file: {}", path));
    return Source{std::move(file), std::move(name), static_cast<uint32_t>(status.size), status.permissions & 0777};
}

Result<std::string> read_block(const Source& source, uint32_t offset) {
    std::string block(std::min(block_size, source.size - offset), '\0');
    if (TRY(source.file.read_at(offset, block)) < block.size()) {
        return fail("local file shrank while it was being sent: {}", source.file.path());
    }
    return block;
}

enum class Outcome { received, skipped };

/// The dialogue about one file.
class Sender {
public:
    Sender(Pane& pane, Answers& answers, const Source& source) : pane_(pane), answers_(answers), source_(source) {}

    Task<Outcome> run() {
        CO_TRY(co_await greet());
        Header answer = CO_TRY(co_await offer());
        // Each place may be asked for a few times, and all the asking together may cost a few times the file: a
        // receiver that goes back and forth, or forward a byte at a time, is given up rather than fed for ever.
        std::map<uint32_t, int> tries;
        const uint64_t most_sent = uint64_t{max_tries} * source_.size + 1024 * 1024;
        while (answer.type == Frame::zrpos) {
            if (answer.word > source_.size || ++tries[answer.word] > max_tries || resent_ > most_sent) {
                co_return fail("ZMODEM receiver keeps reporting errors");
            }
            answer = CO_TRY(co_await send_from(answer.word));
        }
        co_return answer.type == Frame::zrinit ? Outcome::received : Outcome::skipped;
    }

private:
    /// Makes sure that a receiver is listening, and learns what it wants.
    Task<void> greet() {
        CO_TRY(co_await pane_.write(hex_header(Frame::zrqinit)));
        const Header ready = CO_TRY(co_await answers_.next({Frame::zrinit}));
        if (ready.word & zrinit::escape_controls) escaping_ = Escaping::all_controls;
        co_return ok();
    }

    Task<Header> offer() {
        const std::string info = fmt::format("{0}{1}{2} 0 {3:o} 0 1 {2}{1}", source_.name, '\0', source_.size,
                                             0100000 | source_.permissions);
        for (int tries = 0; tries < max_tries; ++tries) {
            CO_TRY(co_await pane_.write(bin32_header(Frame::zfile, 0, escaping_) +
                                        data_subpacket(info, SubpacketEnd::zcrcw, escaping_)));
            const Header answer = CO_TRY(co_await answers_.next({Frame::zrpos, Frame::zskip, Frame::znak}));
            if (answer.type != Frame::znak) co_return answer;
        }
        co_return fail("ZMODEM receiver keeps reporting errors");
    }

    /// Gives the receiver's verdict: ZRINIT when it has the file, ZRPOS to go back, or ZSKIP.
    Task<Header> send_from(uint32_t offset) {
        started_at_ = acknowledged_ = sent_ = offset;
        CO_TRY(co_await pane_.write(bin32_header(Frame::zdata, offset, escaping_)));
        do {
            if (const auto objection = CO_TRY(co_await wait_for_room())) co_return *objection;
            CO_TRY(co_await send_block());
        } while (sent_ < source_.size);
        CO_TRY(co_await pane_.write(bin32_header(Frame::zeof, source_.size, escaping_)));
        co_return co_await answers_.next({Frame::zrinit, Frame::zrpos, Frame::zskip});
    }

    /// Reads the answers so far, and waits for more while the window is full. Gives one that stops the data.
    Task<std::optional<Header>> wait_for_room() {
        for (;;) {
            std::optional<Header> answer = CO_TRY(answers_.poll());
            if (!answer && sent_ - acknowledged_ < window_size) co_return std::nullopt;
            if (!answer) answer = CO_TRY(co_await answers_.next({Frame::zack, Frame::zrpos, Frame::zskip}));
            if (answer->type == Frame::zrpos || answer->type == Frame::zskip) co_return answer;
            if (answer->type == Frame::zack) acknowledged_ = std::clamp(answer->word, acknowledged_, sent_);
        }
    }

    Task<void> send_block() {
        const std::string block = CO_TRY(co_await blocking([this] { return read_block(source_, sent_); }));
        sent_ += static_cast<uint32_t>(block.size());
        resent_ += block.size();
        SubpacketEnd end = (sent_ - started_at_) % acknowledged_every == 0 ? SubpacketEnd::zcrcq : SubpacketEnd::zcrcg;
        if (sent_ == source_.size) end = SubpacketEnd::zcrce;
        co_return co_await pane_.write(data_subpacket(block, end, escaping_));
    }

    Pane& pane_;
    Answers& answers_;
    const Source& source_;
    Escaping escaping_ = Escaping::ascii_controls;
    uint32_t started_at_ = 0;
    uint32_t acknowledged_ = 0;
    uint32_t sent_ = 0;
    uint64_t resent_ = 0;  ///< Every byte of data sent, again or not.
};

Task<void> say_goodbye(Pane& pane, Answers& answers) {
    CO_TRY(co_await pane.write(hex_header(Frame::zfin)));
    CO_TRY(co_await answers.next({Frame::zfin}));
    co_return co_await pane.write("OO");
}

Task<void> wait_until_quiet(OutputTap& tap) {
    while (co_await with_timeout(settled_after, tap.wait())) CO_TRY(tap.take());
    co_return ok();
}

/// What a receiver did not live to read lands on the shell's command line. Ctrl+C throws it away, but is lost itself if
/// it comes while the terminal is still changing hands.
Async<> clear_command_line(Pane& pane, Duration limit) {
    std::ignore = co_await with_timeout(limit, wait_until_quiet(pane.tap()));
    std::ignore = co_await pane.write("\x03");
}

}  // namespace

Task<SentFile> send_file(Pane& pane, Path path, BatchPosition position, Duration answer_limit) {
    CO_TRY(pane.tap().open());
    const ScopeExit close_tap([&] { pane.tap().close(); });
    Answers answers(pane.tap(), answer_limit);

    const auto source = co_await blocking([&] { return open_source(path); });
    if (!source) {
        if (position.index > 0) std::ignore = co_await say_goodbye(pane, answers);
        co_return fail(source.error());
    }

    Sender sender(pane, answers, *source);
    const auto outcome = co_await sender.run();
    if (answers.receiver_is_gone()) co_await clear_command_line(pane, answer_limit);
    const bool skipped = CO_TRY(outcome) == Outcome::skipped;
    // The file's fate is settled, whatever becomes of the goodbye.
    if (skipped || position.index + 1 >= position.count) std::ignore = co_await say_goodbye(pane, answers);
    if (skipped)
        co_return fail("ZMODEM receiver skipped '{}': it exists already or cannot be written there", source->name);
    co_return SentFile{source->name, source->size};
}

Task<void> abort_transfer(Pane& pane) {
    pane.tap().interrupt("ZMODEM transfer cancelled");
    CO_TRY(co_await pane.tap().wait_closed());
    co_return co_await pane.write(std::string(cancel_run) + "\b\b\b\b\b");
}

}  // namespace tessaron::zmodem
