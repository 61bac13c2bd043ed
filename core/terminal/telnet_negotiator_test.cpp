#include "terminal/telnet_negotiator.h"

#include <gtest/gtest.h>

#include "base/base64.h"

namespace tessaron {
namespace {

TEST(TelnetNegotiator, AnswersTheSameWhereverTheInputIsCut) {
    const struct {
        std::string input, data, replies;
    } cases[] = {
        {"a\xFF\xFFz\xFF\xF1!", "a\xFFz!", ""},
        {"\xFF\xFB\x01\xFF\xFB\x03\xFF\xFB\x05", "", "fffd01fffd03fffe05"},
        {"\xFF\xFD\x01\xFF\xFD\x03\xFF\xFD\x18", "", "fffc01fffb03fffb18"},
        {"\xFF\xFC\x01x\xFF\xFE\x18y", "xy", ""},
        {"\xFF\xFD\x1F", "", "fffb1ffffa1f00ffff0018fff0"},
        {"\xFF\xFA\x18\x01\xFF\xF0$", "$", "fffa18007674fff0"},
        {"\xFF\xFA\x18\x01\xFF\xFF" + std::string(1100, 'x') + "\xFF\xF0$", "$", "fffa18007674fff0"},
        {"\xFF\xFA\x18\x01\xFF\x07$\xFF\xFA\x20\x01\xFF\xF0", "$", ""},
    };
    for (const auto& [input, data, replies] : cases) {
        for (size_t cut = 0; cut <= input.size(); ++cut) {
            TelnetNegotiator negotiator("vt");
            negotiator.opening({255, 24});
            const auto first = negotiator.feed(input.substr(0, cut));
            const auto second = negotiator.feed(input.substr(cut));
            ASSERT_EQ(first.data + second.data, data) << hex_encode(input) << " cut at " << cut;
            ASSERT_EQ(hex_encode(first.replies + second.replies), replies) << hex_encode(input) << " cut at " << cut;
        }
    }
}

TEST(TelnetNegotiator, ReportsTheCurrentSizeOnlyWhileItIsWanted) {
    TelnetNegotiator negotiator("vt");
    EXPECT_EQ(hex_encode(negotiator.opening({80, 24})), "fffb03fffb18fffb1ffffa1f00500018fff0");
    EXPECT_EQ(hex_encode(negotiator.resize({70'000, 30})), "fffa1fffffffff001efff0");
    negotiator.feed("login: ");
    EXPECT_EQ(negotiator.resize({100, 40}), "");
    EXPECT_EQ(hex_encode(negotiator.feed("\xFF\xFD\x1F").replies), "fffb1ffffa1f00640028fff0");
    EXPECT_NE(negotiator.resize({90, 40}), "");
    negotiator.feed("\xFF\xFE\x1F");
    EXPECT_EQ(negotiator.resize({80, 24}), "");
}

}  // namespace
}  // namespace tessaron
