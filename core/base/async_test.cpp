/*
 * Checks the promises of the task helpers, the semaphore, the queue and the pending prompts, with
 * real threads and short real waits. Most tests drive coroutines through block_on from the test's
 * own thread. Tasks that would sleep for a day stand in for work that never ends, so a
 * cancellation that gets lost shows up as a hanging test.
 */
#include "base/async.h"

#include <gmock/gmock.h>

#include <atomic>

#include "base/log.h"
#include "base/pending_prompts.h"
#include "base/queue.h"
#include "base/semaphore.h"

namespace tessaron {
namespace {

Task<void> forever() {
    return sleep_for(24h);
}

Task<void> refuse() {
    co_return fail("refused");
}

TEST(Async, ATimeLimitReachesThroughStrandsAndGroupsAndWaitsForTheCleanUp) {
    bool cleaned_up = false;
    const auto inner = [&]() -> Task<void> {
        const auto waited = co_await when_both(forever(), forever());
        EXPECT_TRUE(waited.error().is_cancelled());
        EXPECT_FALSE(co_await forever()) << "cancellation is sticky";
        // The task is already cancelled here, so an unshielded sleep would fail at once, as the
        // one above does.
        cleaned_up = (co_await shielded(sleep_for(1ms))).has_value();
        co_return waited;
    };
    // The timeout has to pass through run_on to another strand, and from there into both sleeps.
    // The inner task returns a plain cancellation, which `until` replaces with "too slow".
    const auto result = block_on(with_timeout(1ms, run_on(new_strand(), inner()), "too slow"));
    EXPECT_EQ(result.error().chain(), "too slow");
    EXPECT_EQ(result.error().code(), std::errc::timed_out);
    // Holds only if with_timeout waited for the clean-up after the limit had struck.
    EXPECT_TRUE(cleaned_up);
}

TEST(Async, TheFirstOutcomeDecidesAGroup) {
    EXPECT_EQ(block_on(when_both(forever(), refuse())).error().chain(), "refused");
    // The first end decides a race, so the success of yield_now is the result although the other
    // task is then cancelled.
    EXPECT_TRUE(block_on(race(forever(), yield_now())));
    EXPECT_EQ(block_on(with_timeout(24h, refuse())).error().chain(), "refused");
}

TEST(Async, ATaskThatThrowsIsReportedAndFails) {
    // Static, because the sink stays installed after this test and must not refer to a dead local.
    static std::string reported;
    set_exception_sink([](std::string_view description) { reported = description; });
    const auto throwing = []() -> Task<void> {
        co_await blocking([] { throw std::runtime_error("broken"); });
        co_return ok();
    };
    // The exception crosses from the blocking pool into the coroutine, fails the group and cancels
    // the endless task.
    EXPECT_FALSE(block_on(when_both(throwing(), forever())));
    EXPECT_EQ(reported, "broken");

    // A thrown text is the message; anything else is only known to be no text.
    report_exception(std::make_exception_ptr("thrown text"));
    EXPECT_EQ(reported, "thrown text");
    report_exception(std::make_exception_ptr(std::string("thrown string")));
    EXPECT_EQ(reported, "thrown string");
    report_exception(std::make_exception_ptr(42));
    EXPECT_EQ(reported, "non-string panic payload");
}

TEST(Async, ASemaphoreKeepsItsLimitWhileWaitersGiveUp) {
    Semaphore semaphore(3);
    std::atomic<int> inside = 0;
    JobSet jobs;
    for (int i = 0; i < 600; ++i) {
        const Job job = jobs.spawn([&]() -> Async<> {
            const auto permit = co_await semaphore.acquire();
            if (!permit) co_return;
            // Atomic, since the jobs may run on several threads at once.
            EXPECT_LE(++inside, 3);
            co_await blocking([] {});
            --inside;
        });
        // Cancels 200 of the 600 jobs, which may hit them before, during or after their wait for a
        // permit.
        if (i % 3 == 0) job.cancel();
    }
    ASSERT_TRUE(block_on(jobs.wait()));
    // Getting three permits shows that the cancelled waiters leaked none. They are held in `all`,
    // so the fourth request has to time out.
    const std::array all{block_on(semaphore.acquire()), block_on(semaphore.acquire()), block_on(semaphore.acquire())};
    EXPECT_FALSE(block_on(with_timeout(1ms, semaphore.acquire())));
}

TEST(Async, AQueueKeepsOrderAcrossThreadsAndDrainsAfterClosing) {
    // With room for two items, the producer must keep waiting for the reader, which exercises both
    // sides.
    Queue<int> queue(2);
    const Job producer = spawn([&]() -> Async<> {
        for (int i = 0; i < 2000; ++i) EXPECT_TRUE(co_await queue.push(i));
        queue.close();
    });
    // The loop ends at the empty optional that pop() gives once the queue is closed and drained;
    // the final count shows that nothing was lost at the close.
    int expected = 0;
    while (const auto item = *block_on(queue.pop())) ASSERT_EQ(*item, expected++);
    EXPECT_EQ(expected, 2000);
    EXPECT_TRUE(block_on(producer.wait()));
}

TEST(Async, APromptIsAnsweredOnceAndWithdrawnWhenItTimesOut) {
    PendingPrompts<int> prompts;
    // The answer comes from inside the callback, so the prompt must be registered before the
    // callback runs.
    EXPECT_EQ(*block_on(prompts.ask("a", [&] { EXPECT_TRUE(prompts.resolve("a", 7)); })), 7);
    EXPECT_FALSE(prompts.resolve("a", 8));
    EXPECT_FALSE(block_on(with_timeout(1ms, prompts.ask("b", [] {}))));
    // The timeout has withdrawn the prompt, so a late answer finds nobody waiting.
    EXPECT_FALSE(prompts.resolve("b", 9));
}

}  // namespace
}  // namespace tessaron
