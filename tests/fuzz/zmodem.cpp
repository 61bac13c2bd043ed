// The ZMODEM receiver, on a sender's output. A step is a hexadecimal ("x") or binary ("b") header of a type and a word,
// a subpacket with that end ("h" to "k"), or bytes without framing.

#include "fuzz/steps.h"
#include "fuzz/target.h"
#include "platform/file_system.h"
#include "terminal/zmodem/capture.h"
#include "terminal/zmodem/framing.h"

namespace tessaron {
namespace {

using namespace zmodem;

std::string framed_header(const Step& step) {
    const auto type = static_cast<Frame>(step.bytes.front());
    uint32_t word = 0;
    step.bytes.copy(reinterpret_cast<char*>(&word), sizeof word, 1);
    return step.kind == 'x' ? hex_header(type, word) : bin32_header(type, word, Escaping::ascii_controls);
}

std::string framed_subpacket(const Step& step) {
    const std::string wire = data_subpacket(step.bytes, static_cast<SubpacketEnd>(step.kind), Escaping::all_controls);
    std::string_view unread = wire;
    const auto parsed = parse_subpacket(unread, Crc::crc32);
    require(parsed && parsed->data == step.bytes);
    return wire;
}

std::string framed(const Step& step) {
    if ((step.kind == 'x' || step.kind == 'b') && !step.bytes.empty()) return framed_header(step);
    if (step.kind >= 'h' && step.kind <= 'k') return framed_subpacket(step);
    return std::string(step.bytes);
}

}  // namespace

void fuzz(std::string_view input) {
    const std::string name = received_file_name(input);
    require(!name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos);

    std::string capture;
    for (const Step& step : steps_of(input)) capture += framed(step);
    static const Path folder = scratch_path();
    if (const auto saved = save_received_files(capture, folder)) {
        for (const SavedFile& file : saved->files) {
            require(Path(file.path).parent_path() == folder && std::filesystem::file_size(file.path) == file.size);
        }
    }
    std::ignore = platform::remove_tree(folder);
}

}  // namespace tessaron
