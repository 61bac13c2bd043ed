#include "terminal/zmodem/receiver.h"

#include "base/async.h"
#include "terminal/zmodem/framing.h"

namespace tessaron::zmodem {

Task<void> send_zrinit(Pane& pane) {
    uint32_t abilities = zrinit::full_duplex | zrinit::overlapped_io | zrinit::crc32;
    if (pane.rewrites_line_ends()) abilities |= zrinit::escape_controls;
    co_return co_await pane.write(hex_header(Frame::zrinit, abilities));
}

Task<void> send_zrpos(Pane& pane, uint32_t offset) {
    co_return co_await pane.write(hex_header(Frame::zrpos, offset));
}

Task<void> send_zack(Pane& pane, uint32_t offset) {
    co_return co_await pane.write(hex_header(Frame::zack, offset));
}

Task<std::vector<SavedFile>> finish_receive(PanePtr pane, std::string capture, Path folder) {
    SavedCapture saved = CO_TRY(co_await blocking([&] { return save_received_files(capture, folder); }));
    if (pane && saved.reached_zfin) std::ignore = co_await pane->write(hex_header(Frame::zfin) + "OO");
    co_return std::move(saved.files);
}

}  // namespace tessaron::zmodem
