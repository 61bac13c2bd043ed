#include "terminal/serial_stream.h"

#include <gtest/gtest.h>

namespace tessaron {
namespace {

using enum platform::Parity;
using Flow = platform::SerialFlowControl;

TEST(SerialLine, WhatMeansNothingGivesTheUsualSetting) {
    const std::pair<std::string_view, platform::SerialLine> cases[] = {
        {R"("host": " COM3 ")", {.path = "COM3", .baud = 115200, .data_bits = 8}},
        {R"("host": "p", "serialBaud": 0, "serialDataBits": 9, "serialStopBits": 3, "serialParity": "mark",
            "serialFlowControl": "dtr")",
         {.path = "p", .baud = 300}},
        {R"("host": "p", "serialBaud": 301, "serialDataBits": 7, "serialStopBits": 2, "serialParity": " Even ",
            "serialFlowControl": "RTS/CTS")",
         {"p", 301, 7, even, true, Flow::hardware}},
        {R"("host": "p", "serialDataBits": 5, "serialParity": "O", "serialFlowControl": "xonxoff")",
         {"p", 115200, 5, odd, false, Flow::software}},
    };
    for (const auto& [keys, line] : cases) {
        const auto host = json::from_text<HostConfig>(fmt::format("{{{}}}", keys)).value();
        EXPECT_TRUE(serial_line_of(host).value() == line) << keys;
    }
    EXPECT_FALSE(serial_line_of({.host = " "}));
}

}  // namespace
}  // namespace tessaron
