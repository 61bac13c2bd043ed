#include "mcp/calls_in_flight.h"

#include <gtest/gtest.h>

namespace tessaron::mcp {
namespace {

TEST(CallsInFlight, OneClientsFloodOfEarlyCancellationsPushesOutNoOtherClients) {
    // Clients without a session each have a scope of their own; another session's, named freely, floods too.
    const auto flood = [](CallsInFlight& calls, int count, bool sessionless) {
        for (int i = 0; i < count; ++i) calls.cancel(sessionless ? fmt::format("\n{}", i) : "flood", json::Value(i));
    };
    for (const bool sessionless : {true, false}) {
        CallsInFlight calls;
        calls.cancel("mine", json::Value(7));
        flood(calls, 5000, sessionless);
        EXPECT_TRUE(calls.enter("mine", json::Value(7))->is_cancelled()) << sessionless;
        EXPECT_FALSE(calls.enter("mine", json::Value(8))->is_cancelled());
        // The flooder keeps its newest, within its share.
        EXPECT_TRUE(calls.enter(sessionless ? "\n4999" : "flood", json::Value(4999))->is_cancelled());
        EXPECT_FALSE(calls.enter(sessionless ? "\n0" : "flood", json::Value(0))->is_cancelled());
    }
    // Many sessions of one each fill the store, and then the oldest gives way, but never one that is still listed.
    CallsInFlight calls;
    const auto listed = calls.enter("mine", json::Value(1));
    for (int i = 0; i < 5000; ++i) calls.cancel(fmt::format("s{}", i), json::Value(1));
    EXPECT_FALSE(listed->is_cancelled());
    EXPECT_TRUE(calls.enter("s4999", json::Value(1))->is_cancelled());
    EXPECT_TRUE(calls.cancel("mine", json::Value(1)));
    EXPECT_TRUE(listed->is_cancelled());
}

TEST(CallsInFlight, GivingUpEveryCallKeepsWhatItsClientCancelledAndSaysWhyOfTheRest) {
    CallsInFlight calls;
    const auto cancelled = calls.enter("a", json::Value(1));
    const auto running = calls.enter("b", json::Value(1));
    calls.cancel("a", json::Value(1));
    EXPECT_EQ(calls.give_up_all("the window took over"), 1u);
    EXPECT_TRUE(cancelled->is_cancelled());
    EXPECT_EQ(cancelled->given_up(), std::nullopt);
    EXPECT_TRUE(running->is_cancelled());
    EXPECT_EQ(running->given_up(), "the window took over");
    // A call that comes later is not given up.
    EXPECT_FALSE(calls.enter("c", json::Value(1))->is_cancelled());
}

}  // namespace
}  // namespace tessaron::mcp
