// The SFTP client, on a server's replies. The first byte chooses what the client does, and each step answers
// a request: its kind is the reply's type, or "!" for bytes without framing.

#include "base/async.h"
#include "base/queue.h"
#include "base/record.h"
#include "base/utf8.h"
#include "fuzz/steps.h"
#include "fuzz/target.h"
#include "sftp/listing.h"
#include "sftp/protocol/file_reader.h"
#include "sftp/protocol/file_writer.h"
#include "sftp/remote_files.h"

namespace tessaron {
namespace {

using namespace sftp;

std::string big_endian(uint32_t number) {
    return {char(number >> 24), char(number >> 16), char(number >> 8), char(number)};
}

std::string framed(const Step& step, uint32_t id) {
    if (step.kind == '!') return std::string(step.bytes);
    return big_endian(step.bytes.size() + 5) + step.kind + big_endian(id) + std::string(step.bytes);
}

/// Hangs up after its last step, and after one without framing, for which the client might wait on.
class ScriptedServer final : public ByteStream {
public:
    explicit ScriptedServer(std::string_view script) : script_(script) {}

    Task<size_t> read(std::span<char> buffer) override {
        if (unread_.empty()) unread_ = CO_TRY(co_await replies_.pop()).value_or("");
        const size_t size = unread_.copy(buffer.data(), buffer.size());
        unread_.erase(0, size);
        co_return size;
    }

    Task<void> write(std::string_view data) override {
        while (const auto request = requests_.next(data).value()) answer(request->id());
        co_return ok();
    }

    void close() override { replies_.close(); }

private:
    void answer(uint32_t id) {
        if (next_ == steps_.size()) return close();
        const Step& step = steps_[next_++];
        replies_.try_push(framed(step, id));
        if (step.kind == '!') close();
    }

    const std::string script_;  // a copy, since the client's last requests may outlive the input
    const std::vector<Step> steps_ = steps_of(script_);
    size_t next_ = 0;
    PacketSplitter requests_;
    Queue<std::string> replies_{steps_.size()};
    std::string unread_;
};

constexpr Pacing pacing{.piece = 16, .window = 64};

Task<void> list(RemoteFiles& files) {
    const auto listing = CO_TRY(co_await remote_list_dir(files, "/folder"));
    // Names stay the server's bytes, so that each still reaches its file; what goes out as JSON is text.
    for (const SftpEntry& entry : listing.entries) require(is_utf8(json::to_text(entry)));
    co_return ok();
}

Task<void> download(RemoteFiles& files) {
    const ClientPtr client = CO_TRY(co_await files.slot.get_sftp_client());
    const Attributes attributes = CO_TRY(co_await client->stat("/file"));
    RemoteHandle file = CO_TRY(co_await client->open("/file", open_read));
    FileReader reader(std::move(file), 0, attributes.size.value_or(0), pacing);
    for (;;) {
        const auto pieces = CO_TRY(co_await reader.read(pacing.window));
        if (pieces.empty()) co_return ok();
    }
}

Task<void> upload(RemoteFiles& files) {
    const ClientPtr client = CO_TRY(co_await files.slot.get_sftp_client());
    RemoteHandle file = CO_TRY(co_await client->open("/file", open_write | open_create));
    FileWriter writer(std::move(file), 0, pacing);
    const std::string content(100, 'x');
    const auto written = co_await writer.write(content);
    co_return co_await (written ? writer.finish() : writer.abandon());
}

}  // namespace

void fuzz(std::string_view input) {
    if (input.empty()) return;
    const auto open = [&]() -> Task<Link> {
        co_return Link{std::make_shared<ScriptedServer>(input.substr(1)), new_strand()};
    };
    RemoteFiles files{.slot = SftpClientSlot(open)};
    files.home.remember("/home");
    const auto action = input[0] == 'd' ? download : input[0] == 'u' ? upload : list;
    std::ignore = block_on(action(files));
}

}  // namespace tessaron
