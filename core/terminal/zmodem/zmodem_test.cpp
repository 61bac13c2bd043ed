#include <gmock/gmock.h>

#include "base/uuid.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/known_folders.h"
#include "platform/machine.h"
#include "terminal/zmodem/capture.h"
#include "terminal/zmodem/framing.h"

namespace tessaron::zmodem {
namespace {

using namespace std::string_literals;

std::string header(Frame type, uint32_t word = 0) {
    return bin32_header(type, word, Escaping::ascii_controls);
}

std::string data(std::string_view bytes, SubpacketEnd end = SubpacketEnd::zcrce) {
    return data_subpacket(bytes, end, Escaping::ascii_controls);
}

std::string offer(const std::string& name) {
    return header(Frame::zfile) + data(name + '\0', SubpacketEnd::zcrcw);
}

TEST(ZmodemFraming, WritesTheKnownForms) {
    EXPECT_EQ(hex_header(Frame::zrinit, 0x23000000), "**\030B0100000023be50\r\n\x11");
    EXPECT_EQ(hex_header(Frame::zfin), "**\030B0800000000022d\r\n");
    EXPECT_EQ(zdle_escape("\x11\x92\x93\n", Escaping::ascii_controls), "\x18\x51\x92\x18\xD3\x18\x4A");
    EXPECT_EQ(zdle_escape("\x92", Escaping::all_controls), "\x18\xD2");
}

TEST(ZmodemFraming, FindsAHeaderBehindNoiseAndAcrossPieces) {
    std::string unparsed;
    std::vector<uint32_t> words;
    for (const char byte : "*\030Bnoise, and more than a header's length of it" + hex_header(Frame::zack, 7) +
                               header(Frame::zrpos, 0x11181310)) {
        unparsed += byte;
        std::string_view rest = unparsed;
        if (const auto found = parse_header(rest)) words.push_back(found->word);
        unparsed = std::string(rest);
    }
    EXPECT_THAT(words, testing::ElementsAre(7, 0x11181310));
}

TEST(ZmodemCapture, KeepsNamesInsideTheFolder) {
    const std::pair<std::string, const char*> cases[] = {
        {"../../etc/passwd\0"
         "12 0"s,
         "passwd"},
        {"..\\..\\x.exe", "x.exe"},
        {"a:b?\x1B.txt", "a_b__.txt"},
        {"\xFF文", "\uFFFD文"},
        {"", "zmodem_download.bin"},
        {"a/..", "zmodem_download.bin"},
    };
    for (const auto& [info, name] : cases) EXPECT_EQ(received_file_name(info), name);
}

class ZmodemSaving : public testing::Test {
protected:
    void TearDown() override { std::ignore = platform::remove_tree(folder); }

    const Path folder = platform::temporary_folder() / ("tessaron-zmodem-" + new_uuid());
};

TEST_F(ZmodemSaving, FollowsTheSenderBackOverDamage) {
    const std::string damaged = "X" + data("two", SubpacketEnd::zcrcg);
    const auto saved = save_received_files(
        offer("a") + offer("a") + header(Frame::zdata) + data("one", SubpacketEnd::zcrcg) + damaged + data("three") +
            header(Frame::zeof, 11) + header(Frame::zdata, 3) + data("twothree") + header(Frame::zeof, 11),
        folder);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->files.size(), 1);
    EXPECT_EQ(platform::read_file(folder / "a"), "onetwothree");
}

TEST_F(ZmodemSaving, AFileThatIsNotWholeIsAFailureThatLeavesNothingAndSparesTheOthers) {
    const std::string whole = offer("whole") + header(Frame::zeof);
    const std::string begun = offer("short") + header(Frame::zdata) + data("abc");
    const std::pair<std::string, std::string> cases[] = {
        {begun + header(Frame::zeof, 4) + hex_header(Frame::zfin), "received 3 of 4 bytes"},
        {begun, "received 3 bytes before the end"},
        {begun + offer("next"), "received 3 bytes before the end"},
    };
    for (const auto& [capture, error] : cases) {
        const auto saved = save_received_files(whole + capture, folder);
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().chain(), "ZMODEM file 'short' is incomplete: " + error);
        EXPECT_EQ(platform::read_file(folder / "whole"), "");
        const auto entries = platform::list_folder(folder);
        ASSERT_TRUE(entries);
        EXPECT_EQ(entries->size(), 1);
        std::ignore = platform::remove_file(folder / "whole");
    }
}

TEST_F(ZmodemSaving, AFileHasTheSendersPermissionsFromItsFirstByte) {
    // The sender's words after the name: length, time and mode, in octal.
    const std::tuple<std::string, std::string, uint32_t> cases[] = {
        {"key", "3 14615507460 100600 0 1 3", 0600},
        {"shared", "3 0 100640", 0640},
        {"locked", "3 0 0", 0600},
        // Nothing that can be read says the file is not private.
        {"silent", "3", 0600},
        {"timed", "3 14615507460", 0600},
        {"signed", "3 0 +100644", 0600},
        {"trailing", "3 0 100644x", 0600},
        {"huge", "3 0 7777777777777777777777", 0600},
    };
    for (const auto& [name, words, permissions] : cases) {
        const std::string capture = header(Frame::zfile) + data(name + '\0' + words, SubpacketEnd::zcrcw) +
                                    header(Frame::zdata) + data("abc") + header(Frame::zeof, 3);
        ASSERT_TRUE(save_received_files(capture, folder)) << name;
        // Windows has no such bits: the file takes its folder's access there.
        if (platform::os_name() != "windows")
            EXPECT_EQ(platform::file_status(folder / name)->permissions, permissions) << name;
        EXPECT_EQ(platform::read_file(folder / name), "abc");
    }
}

}  // namespace
}  // namespace tessaron::zmodem
