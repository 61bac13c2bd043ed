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
        {"\xFF\xFD\x01\xFF\xFD\x03\xFF\xFD\x18", "", "fffc01"},
        {"\xFF\xFC\x01x\xFF\xFE\x18y", "xy", ""},
        {"\xFF\xFD\x1F", "", "fffa1f00ffff0018fff0"},
        {"\xFF\xFA\x18\x01\xFF\xF0$", "$", "fffa18007674fff0"},
        {"\xFF\xFA\x18\x01\xFF\xFF" + std::string(1100, 'x') + "\xFF\xF0$", "$", "fffa18007674fff0"},
        {"\xFF\xFA\x18\x01\xFF\x07$\xFF\xFA\x20\x01\xFF\xF0", "$", ""},
        {"\xFF\xFA\x18\x01\xFF\xFB\x01$", "$", "fffd01"},  // a negotiation where the SE should be
        {"\xFF\xFA\x18\x01\xFF\xFA\x18\x01\xFF\xF0", "", "fffa18007674fff0"},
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
    EXPECT_EQ(hex_encode(negotiator.feed("\xFF\xFD\x1F").replies), "fffa1f00640028fff0");
    EXPECT_NE(negotiator.resize({90, 40}), "");
    EXPECT_EQ(hex_encode(negotiator.feed("\xFF\xFE\x1F").replies), "fffc1f");
    EXPECT_EQ(negotiator.resize({80, 24}), "");
    EXPECT_EQ(hex_encode(negotiator.feed("\xFF\xFD\x1F").replies), "fffb1ffffa1f00500018fff0");
}

TEST(TelnetNegotiator, AnswersOnlyWhatChanges) {
    const auto times = [](int count, std::string_view command) {
        std::string repeated;
        for (int i = 0; i < count; ++i) repeated += command;
        return repeated;
    };
    const struct {
        std::string input, replies;
    } cases[] = {
        {times(100, "\xFF\xFD\x63"), "fffc63"},  // a refusal is said once
        {times(100, "\xFF\xFB\x05"), "fffe05"},
        {times(50, "\xFF\xFD\x63\xFF\xFE\x63"), times(50, "fffc63")},  // unless the server took note
        {times(100, "\xFF\xFD\x18\xFF\xFD\x03"), ""},                  // our own offers, and then what is in force
        {times(100, "\xFF\xFB\x01"), "fffd01"},
        {"\xFF\xFB\x01\xFF\xFC\x01\xFF\xFC\x01\xFF\xFB\x01", "fffd01fffe01fffd01"},
        {"\xFF\xFE\x18\xFF\xFE\x18\xFF\xFD\x18", "fffb18"},  // withdrawn, then asked for again
    };
    for (const auto& [input, replies] : cases) {
        TelnetNegotiator negotiator("vt");
        negotiator.opening({80, 24});
        EXPECT_EQ(hex_encode(negotiator.feed(input).replies), replies) << hex_encode(input);
    }
}

}  // namespace
}  // namespace tessaron
