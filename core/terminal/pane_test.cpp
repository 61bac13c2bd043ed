/*
 * Runs real panes in a registry over a scripted stream and checks the order of what they report.
 * The fixture's sinks turn output and ends into strings in one queue, and each test feeds chunks
 * and reads that queue through `next_report`, which blocks until a report comes.
 */
#include <gmock/gmock.h>

#include "base/async.h"
#include "base/queue.h"
#include "terminal/output_pump.h"
#include "terminal/pane_registry.h"

namespace tessaron {
namespace {

/// Gives the chunks that the test feeds it, and never takes a write.
class ScriptedStream final : public PaneStream {
public:
    Task<size_t> read(std::span<char> buffer) override {
        const auto chunk = CO_TRY(co_await chunks.pop());
        // A closed, drained queue reads as 0 bytes, the end of the stream. A chunk has to fit the
        // buffer, as `copy` leaves out the rest.
        co_return chunk ? chunk->copy(buffer.data(), buffer.size()) : 0;
    }
    Task<void> write(std::string_view) override {
        write_began.set();
        // Blocks until the pane closes the stream, like a peer that has stopped reading.
        CO_TRY(co_await closed.wait());
        co_return fail("closed");
    }
    void close() override {
        chunks.close();
        closed.set();
    }
    Task<void> resize(TerminalSize) override { co_return ok(); }
    Async<CloseReason> finish(std::optional<CoreError>) override { co_return "over"; }

    Queue<std::string> chunks{100};
    Event write_began;
    Event closed;
};

class Panes : public testing::Test {
protected:
    // The sinks hold `this`, so every pane must have ended before the fixture's members go.
    void TearDown() override { ASSERT_TRUE(block_on(panes.close_all())); }

    std::shared_ptr<ScriptedStream> open(PaneTimes times, bool paused = false) {
        auto stream = std::make_shared<ScriptedStream>();
        const auto pane = std::make_shared<Pane>("pane", "session", stream, times);
        pane->set_paused(paused);
        panes.start(pane, {
                              .wait_for_room = yield_now,
                              .output = [this](Pane&, std::string_view bytes) { reports.try_push(std::string(bytes)); },
                              .closed = [this](Pane&, CloseReason reason) { reports.try_push("closed: " + *reason); },
                          });
        return stream;
    }

    std::string next_report() { return **block_on(reports.pop()); }

    PaneRegistry panes;
    Queue<std::string> reports{100};
};

TEST_F(Panes, OutputGoesOutWhenABatchIsFullAndAtTheEnd) {
    // With a delay of 24 hours no timer can send the batch. The first two chunks make exactly
    // `full_batch_size` bytes and go out; the 4 bytes of "rest" wait for the end.
    const auto stream = open({.batch_delay = 24h});
    for (const std::string& chunk : {std::string(full_batch_size - 1, 'a'), std::string("b"), std::string("rest")}) {
        stream->chunks.try_push(chunk);
    }
    EXPECT_EQ(next_report().size(), full_batch_size);
    stream->chunks.close();
    EXPECT_EQ(next_report(), "rest");
    EXPECT_EQ(next_report(), "closed: over");
    // The entry is marked closed before the report, so this lookup fails even if the entry is not
    // erased yet.
    EXPECT_EQ(block_on(panes.write_pane_input("pane", "x")).error().chain(), "terminal pane not found: pane");
}

TEST_F(Panes, APauseThatIsNotRenewedEndsByItself) {
    open({.pause_lifetime = 5ms}, true)->chunks.try_push("late");
    EXPECT_EQ(next_report(), "late");
}

TEST_F(Panes, ClosingWaitsNeitherForAPauseNorForABlockedWrite) {
    const auto stream = open({.pause_lifetime = 24h}, true);
    panes.find("pane")->write_later("stuck");
    // Makes sure that the write is really stuck before the pane is closed.
    ASSERT_TRUE(block_on(stream->write_began.wait()));
    panes.close("pane");
    EXPECT_EQ(next_report(), "closed: over");
}

TEST_F(Panes, AReusedIdReportsTheOldEndFirstAndKeepsTheNewPane) {
    open({});
    // Returns only after the old end was reported, which is why "closed: over" comes before "new".
    ASSERT_TRUE(block_on(panes.vacate("pane")));
    open({})->chunks.try_push("new");
    EXPECT_EQ(next_report(), "closed: over");
    EXPECT_EQ(next_report(), "new");
    EXPECT_TRUE(panes.find("pane"));
}

}  // namespace
}  // namespace tessaron
