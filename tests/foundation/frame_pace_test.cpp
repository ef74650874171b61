// The frame pace on a stepped clock: when a held picture is drawn again.
#include "foundation/frame_pace.h"
#include "support/testkit.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own stepped clock and pace, so no state carries over between tests; t() reads
// frame_pace_class::now(), which these tests move only through clock.advance.
struct pace_fixture : ::testing::Test {
    stepped_clock clock;
    frame_pace_class pace;
    double t() const { return frame_pace_class::now(); }
    // One drawn pass: `declare` asks what the pass asks; then it is swapped and shown.
    template <typename F> void draw(F declare)
    {
        // The order matters: begin_pass starts the pass before declare makes its requests, and
        // only pass_shown after swapped makes those requests belong to the shown picture, as the
        // busy test checks.
        pace.begin_pass();
        declare();
        pace.swapped(t());
        pace.pass_shown();
    }
};

// probe counts every call in probe_calls and answers probe_answer; an answer of 0 marks the held
// picture out of date, and each test that uses these globals resets them first.
int probe_answer = 1, probe_calls = 0;
int probe() { return ++probe_calls, probe_answer; }

TEST_F(pace_fixture, AHeldPictureIsDrawnAgainOnlyWhenSomethingChanges)
{
    EXPECT_TRUE(pace.due(t())) << "nothing is on screen yet";
    draw([] {});
    EXPECT_TRUE(pace.due(t())) << "a pass that does not hold still is drawn every frame";
    draw([&] { pace.hold_still(); });
    EXPECT_FALSE(pace.due(t()));
    EXPECT_TRUE(pace.resting());
    clock.advance(3600);
    EXPECT_FALSE(pace.due(t())) << "time alone changes nothing";
    pace.redraw();
    EXPECT_TRUE(pace.due(t()));
    EXPECT_FALSE(pace.resting());
    draw([&] { pace.hold_still(); });
    EXPECT_FALSE(pace.due(t())) << "the redraw was used up by the pass";
}

TEST_F(pace_fixture, AWakeComesOnTimeAndTheEarliestWins)
{
    draw([&] {
        pace.hold_still();
        pace.wake_in(0.5);
        pace.wake_in(0.2);
        pace.wake_in(0.9);
    });
    EXPECT_NEAR(pace.wake_at() - t(), 0.2, 1e-6);
    clock.advance(0.199);
    EXPECT_FALSE(pace.due(t()));
    clock.advance(0.002);
    EXPECT_TRUE(pace.due(t()));
    draw([&] { pace.hold_still(); });
    clock.advance(1);
    EXPECT_FALSE(pace.due(t())) << "a wake belongs to the pass that asked for it";
}

TEST_F(pace_fixture, TheProbeIsAskedOnceASecondAndAnOutdatedAnswerWakes)
{
    probe_answer = 1;
    probe_calls = 0;
    draw([&] {
        pace.hold_still();
        pace.probe(probe);
    });
    // 99 steps of 0.01 s reach about 0.99 s, short of the one-second interval, so the probe is not
    // asked yet.
    for (int i = 0; i < 99; ++i) {
        clock.advance(0.01);
        EXPECT_FALSE(pace.due(t()));
    }
    EXPECT_EQ(probe_calls, 0);
    clock.advance(0.01);
    // The 100th step reaches about 1.0 s: the first due() asks the probe, and the second reuses
    // that answer, so probe_calls is 1.
    EXPECT_FALSE(pace.due(t()));
    EXPECT_FALSE(pace.due(t()));
    EXPECT_EQ(probe_calls, 1);
    probe_answer = 0;
    // A second later the probe answers 0, so due() turns true; the repeated due() does not ask
    // again, and probe_calls stops at 2.
    clock.advance(1);
    EXPECT_TRUE(pace.due(t()));
    EXPECT_TRUE(pace.due(t())) << "the picture stays out of date until drawn";
    EXPECT_EQ(probe_calls, 2);
}

// The frame loop sleeps until wake_at: a probed picture must be woken for
// the probe's look, or the probe would wait for input.
TEST_F(pace_fixture, AHeldPictureIsLookedAtAgainAtItsWakeOrItsProbesLook)
{
    probe_answer = 1;
    draw([&] { pace.hold_still(); });
    EXPECT_EQ(pace.wake_at(), 1e300) << "nothing to look at before input";
    draw([&] {
        pace.hold_still();
        pace.probe(probe);
    });
    EXPECT_NEAR(pace.wake_at() - t(), 1.0, 1e-6);
    // due() asks the probe here, the answer of 1 keeps the picture current, and the next look
    // moves on by a second.
    clock.advance(1.0);
    EXPECT_FALSE(pace.due(t()));
    EXPECT_NEAR(pace.wake_at() - t(), 1.0, 1e-6) << "the next look a second after this one";
    draw([&] {
        pace.hold_still();
        pace.probe(probe);
        pace.wake_in(0.25);
    });
    EXPECT_NEAR(pace.wake_at() - t(), 0.25, 1e-6) << "the earlier of the two";
}

TEST_F(pace_fixture, BusyAndRefreshBelongToWhatIsShown)
{
    // After a busy pass, next_swap_at is last_swap plus one refresh.
    EXPECT_EQ(pace.next_swap_at(), 0) << "the first frame waits for no refresh";
    draw([&] { pace.busy(); });
    EXPECT_TRUE(pace.keeps_busy());
    EXPECT_NEAR(pace.next_swap_at() - pace.last_swap, pace.refresh, 1e-9);
    // This mid-pass swap still counts in swaps, giving 2 in all.
    pace.begin_pass();
    pace.swapped(t()); // a progress picture swapped in the middle of a pass
    EXPECT_TRUE(pace.keeps_busy()) << "only the frame loop's pass replaces what is shown";
    pace.pass_shown();
    EXPECT_FALSE(pace.keeps_busy());
    EXPECT_EQ(pace.swaps, 2);
}

} // namespace
