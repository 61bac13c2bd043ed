#include "base/async.h"
#include "base/base64.h"
#include "base/text.h"
#include "commands/commands.h"
#include "platform/known_folders.h"
#include "session/core.h"
#include "terminal/pane_registry.h"
#include "terminal/zmodem/receiver.h"
#include "terminal/zmodem/sender.h"

namespace tessaron {
namespace {

Path download_folder(CoreStorage& storage) {
    if (const auto chosen = non_blank(storage.settings.read()->default_download_dir)) {
        return platform::path_from_utf8(*chosen);
    }
    return platform::known_folder(platform::KnownFolder::downloads).value_or(storage.data_dir / "downloads");
}

Task<std::vector<zmodem::SavedFile>> finish_receive(App& app, std::string pane_id, std::string data_b64) {
    auto capture = co_await blocking([&] { return base64_decode(trim(data_b64)); });
    if (!capture) co_return fail("invalid zmodem base64 payload: {}", capture.error());
    co_return co_await zmodem::finish_receive(app.core().panes().find(pane_id), *std::move(capture),
                                              download_folder(app.core().storage()));
}

}  // namespace

void add_zmodem_commands(CommandTable& table) {
    table.add("zmodem_send_file", {"paneId", "localPath", "position"}, unguarded,
              [](App& app, std::string pane_id, std::string local_path,
                 std::optional<zmodem::BatchPosition> position) -> Task<zmodem::SentFile> {
                  const PanePtr pane = CO_TRY(app.core().panes().get(pane_id));
                  co_return co_await zmodem::send_file(*pane, platform::path_from_utf8(local_path),
                                                       position.value_or(zmodem::BatchPosition{}));
              });

    table.add("zmodem_abort", {"paneId"}, in_pane_order, [](App& app, std::string pane_id) -> Task<void> {
        const PanePtr pane = CO_TRY(app.core().panes().get(pane_id));
        co_return co_await zmodem::abort_transfer(*pane);
    });

    table.add("zmodem_send_zrinit", {"paneId"}, in_pane_order, [](App& app, std::string pane_id) -> Task<void> {
        const PanePtr pane = CO_TRY(app.core().panes().get(pane_id));
        co_return co_await zmodem::send_zrinit(*pane);
    });

    table.add("zmodem_send_zrpos", {"paneId", "offset", "acknowledge"}, in_pane_order,
              [](App& app, std::string pane_id, std::optional<uint32_t> offset,
                 std::optional<bool> acknowledge) -> Task<void> {
                  const PanePtr pane = CO_TRY(app.core().panes().get(pane_id));
                  const auto send = acknowledge == true ? zmodem::send_zack : zmodem::send_zrpos;
                  co_return co_await send(*pane, offset.value_or(0));
              });

    table.add("zmodem_finish_receive", {"paneId", "dataB64"}, unguarded,
              [](App& app, std::string pane_id, std::string data_b64) {
                  return finish_receive(app, std::move(pane_id), std::move(data_b64));
              });
}

}  // namespace tessaron
