// Thread primitives and message queues: the processor count, sleeping and
// cancelling, joins, recursive critical sections, the three read modes of a
// queue and its deadlines.
#include "support/testkit.h"
#include "foundation/hl_types.h"
#include "foundation/utl_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

using clock_type = std::chrono::steady_clock;

// Returns the elapsed time as a double, so a fraction of a millisecond still counts against the
// lower bounds below.
double ms_since(clock_type::time_point t0)
{
    return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

// ---- processor count ---------------------------------------------------------

TEST(ProcessorCount, CountsModelNameLinesAtTheStartOnly)
{
    // The log line expected whenever a readable file yields no counted processor and the count
    // falls back to 1.
    const char* no_processors_log = "Linux CPU detect failed -- no processors in /proc/cpuinfo\n";
    // cpuinfo is written to a temporary file and read in place of /proc/cpuinfo. The look-alikes
    // case expects a leading space, a capital M, an underscore or a bare "processor" line to count
    // for nothing, so only lines starting exactly with "model name" are counted.
    struct count_case {
        const char* name;
        const char* cpuinfo; // null: the file is missing
        int expected;
        const char* log;
    } cases[] = {
        {"four", "processor\t: 0\nmodel name\t: A\nprocessor\t: 1\nmodel name\t: A\n"
                 "processor\t: 2\nmodel name\t: A\nprocessor\t: 3\nmodel name\t: A\n", 4, ""},
        {"look-alikes", " model name\t: A\nModel name\t: A\nmodel_name\t: A\nprocessor\t: 0\n", 1, no_processors_log},
        {"empty", "", 1, no_processors_log},
        {"missing", nullptr, 1, "Linux CPU detect failed -- /proc/cpuinfo couldn't be opened\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        xer_capture log;
        temp_dir files;
        const std::string path = files / "cpuinfo";
        if (c.cpuinfo) write_file(path, c.cpuinfo);
        // The console text is captured apart from the log, because the two carry different
        // messages: the log gets one short line, stderr the longer notice.
        testing::internal::CaptureStderr();
        EXPECT_EQ(UTL_count_processors_in(path.c_str()), c.expected);
        const std::string console = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.text(), c.log);
        // With no file, the console notice must carry the strerror text of the failed open, which
        // is ENOENT because the file was never written.
        if (!c.cpuinfo) {
            EXPECT_NE(console.find(std::string("I got was:\n\t") + std::strerror(ENOENT) + "\n"), std::string::npos);
        } else if (c.expected == 1) {
            // A file that was read but held no match gets a console notice naming the support
            // address variable, not an errno.
            EXPECT_NE(console.find("did not find any"), std::string::npos);
            EXPECT_NE(console.find(std::string("message to ") + maker_support_address + ". In the mean"),
                      std::string::npos);
        }
    }
    // On the real machine the count is at least 1, whatever its /proc/cpuinfo holds.
    EXPECT_GE(UTL_count_processors(), 1);
}

// ---- threads and sleeping --------------------------------------------------------

void* report_own_id(void* out)
{
    *static_cast<unsigned long*>(out) = UTL_get_current_thread();
    // Returning the argument lets the join check that it hands back the thread's exit value
    // unchanged.
    return out;
}

// a, b and c start as 1, 2 and 3, so their equality afterwards shows that UTL_thread_create wrote
// the same id into all three. seen equal to a shows that the id the thread reads for itself is
// that id too.
TEST(Threads, CreateGivesOneIdThriceAndJoinReturnsTheExitValue)
{
    unsigned long seen = 0, a = 1, b = 2, c = 3;
    UTL_thread_create(report_own_id, &seen, &a, &b, &c);
    EXPECT_EQ(UTL_thread_join(&a, &b), &seen);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_EQ(seen, a);
}

// A thread joining itself makes the join fail with EDEADLK. The wrapper logs a warning with the
// error number and returns nullptr instead of raising an alert.
TEST(Threads, JoiningItselfIsLoggedNotAlerted)
{
    xer_capture log;
    unsigned long self = UTL_get_current_thread();
    EXPECT_EQ(UTL_thread_join(&self, &self), nullptr);
    EXPECT_EQ(log.text(), "Warning: wait on thread cleanup failed with error " + std::to_string(EDEADLK) + "\n");
}

TEST(Threads, SleepReturnsAtOnceForNothingAndSleepsInFull)
{
    auto t0 = clock_type::now();
    // Zero and a negative count must both return at once.
    UTL_sleep(0);
    UTL_sleep(-5);
    // A count taken as unsigned would sleep for weeks: a second is room for a loaded machine.
    EXPECT_LT(ms_since(t0), 1000.0);
    t0 = clock_type::now();
    // Sleeping 20 ms must take at least 20 ms by the steady clock, never less.
    UTL_sleep(20);
    EXPECT_GE(ms_since(t0), 20.0);
}

// ---- critical sections ---------------------------------------------------------------

struct section_probe {
    // The mutex is set up by UTL_critical_section_create. got changes from 0 to 1 only once the
    // helper thread holds the section.
    pthread_mutex_t section;
    std::atomic<int> got{0};
};

// Blocks until the section is free, then records that it got in.
void* take_section(void* p)
{
    auto* probe = static_cast<section_probe*>(p);
    UTL_critical_section_lock(&probe->section);
    probe->got = 1;
    UTL_critical_section_unlock(&probe->section);
    return nullptr;
}

// The main thread locks twice. A recursive section lets the second lock pass instead of
// deadlocking, and after one unlock the count is still 1, so the helper stays blocked. Only the
// second unlock lets it through, and the join then sees got at 1.
TEST(CriticalSection, IsRecursiveAndPassesOnOnlyWhenFullyUnlocked)
{
    section_probe probe;
    UTL_critical_section_create(&probe.section);
    UTL_critical_section_lock(&probe.section);
    UTL_critical_section_lock(&probe.section);
    unsigned long id, id2, id3;
    UTL_thread_create(take_section, &probe, &id, &id2, &id3);
    UTL_critical_section_unlock(&probe.section);
    // 50 ms gives the helper time to reach its lock, so an early hand-over would show as got
    // becoming 1.
    UTL_sleep(50);
    EXPECT_EQ(probe.got.load(), 0);
    UTL_critical_section_unlock(&probe.section);
    UTL_thread_join(&id, &id2);
    EXPECT_EQ(probe.got.load(), 1);
    UTL_critical_section_destroy(&probe.section);
}

TEST(CriticalSection, UnlockingASectionNotHeldIsAnOsErrorAlert)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer reports the wrong unlock that this test makes on purpose";
#endif
    // While rec lives, alerts are recorded, and the fatal one surfaces as the fatal_alert
    // exception.
    alert_recorder rec;
    pthread_mutex_t section;
    UTL_critical_section_create(&section);
    EXPECT_THROW(UTL_critical_section_unlock(&section), fatal_alert);
    ASSERT_EQ(alert_recorder::alerts().size(), 1u);
    const recorded_alert& a = alert_recorder::alerts()[0];
    EXPECT_EQ(a.lines.l1, "\"pthread_mutex_unlock\" OS error");
    // The error number is printed as a double with six decimals; on Linux, EPERM of 1 gives
    // "err=1.000000".
    EXPECT_EQ(a.lines.l2, "err=" + std::to_string(EPERM) + ".000000");
    EXPECT_EQ(a.lines.l3, "");
    EXPECT_EQ(a.type, t_exit);
    UTL_critical_section_destroy(&section);
}

// ---- message queues ---------------------------------------------------------------------

struct delayed_write {
    UTL_message_queue* q;
    void* msg;
    int delay_ms;
};

// Sleeps delay_ms, then writes, so the message arrives while the main thread is already inside its
// read.
void* write_later(void* p)
{
    const auto* w = static_cast<delayed_write*>(p);
    UTL_sleep(w->delay_ms);
    UTL_message_queue_write(w->q, w->msg);
    return nullptr;
}

// Reads waiting under the queue's own mutex, so the count is never read while a reader is changing
// it. Tests below expect it to count the readers blocked in a read.
int queue_waiting(UTL_message_queue* q)
{
    pthread_mutex_lock(&q->mutex);
    const int n = q->waiting;
    pthread_mutex_unlock(&q->mutex);
    return n;
}

TEST(MessageQueue, ReadModes)
{
    int payload = 0;
    // timeout_ms 0 polls, -1 waits with no limit, and a positive value waits up to that many
    // milliseconds. The min_ms and max_ms bounds check, for example, that the 120 ms limit with no
    // writer takes at least 115 ms and that a 30 ms writer ends the 3000 ms wait long before 2900
    // ms.
    struct read_case {
        const char* name;
        int timeout_ms;
        bool queued;      // a message is there before the read
        int writer_delay; // -1: nobody writes during the read
        bool expect_message;
        double min_ms, max_ms; // generous: these machines are shared
    } cases[] = {
        {"poll, empty", 0, false, -1, false, 0, 50},
        {"poll, one queued", 0, true, -1, true, 0, 50},
        {"wait, message arrives", -1, false, 30, true, 25, 5000},
        {"limited, nothing arrives", 120, false, -1, false, 115, 5000},
        {"limited, message arrives in time", 3000, false, 30, true, 25, 2900},
        {"limited, one queued", 3000, true, -1, true, 0, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UTL_message_queue* q;
        UTL_message_queue_create(&q);
        // Queued before the read starts, so the read must find it without waiting.
        if (c.queued) UTL_message_queue_write(q, &payload);
        delayed_write w{q, &payload, c.writer_delay};
        unsigned long id = 0, id2, id3;
        // The clock starts before the writer, whose delay may begin at once.
        const auto t0 = clock_type::now();
        if (c.writer_delay >= 0) UTL_thread_create(write_later, &w, &id, &id2, &id3);
        void* got = UTL_message_queue_read(q, c.timeout_ms);
        const double took = ms_since(t0);
        // Joining before the checks means the writer has finished, and no later write can change
        // the queue under them.
        if (c.writer_delay >= 0) UTL_thread_join(&id, &id2);
        EXPECT_EQ(got, c.expect_message ? &payload : nullptr);
        EXPECT_GE(took, c.min_ms);
        EXPECT_LE(took, c.max_ms);
        // Whether the read timed out or got its message, it must no longer be counted as waiting.
        EXPECT_EQ(queue_waiting(q), 0);
        // A poll now finds nothing, so each message was delivered exactly once.
        EXPECT_EQ(UTL_message_queue_read(q, 0), nullptr); // the queue is empty again
        UTL_message_queue_destroy(q);
    }
}

struct ordered_reader {
    UTL_message_queue* q;
    void* got[3];
};

// Three reads with no limit, in order, so got records the order the queue handed messages out.
void* read_three(void* p)
{
    auto* r = static_cast<ordered_reader*>(p);
    for (void*& m : r->got) m = UTL_message_queue_read(r->q, -1);
    return nullptr;
}

// The reader must be blocked before any write. The main thread polls waiting for up to about a
// second (1000 sleeps of 1 ms), then writes three messages that must arrive in FIFO order.
TEST(MessageQueue, KeepsOrderForAReaderThatWaitsFirst)
{
    int m1, m2, m3;
    ordered_reader r{nullptr, {}};
    UTL_message_queue_create(&r.q);
    unsigned long id, id2, id3;
    UTL_thread_create(read_three, &r, &id, &id2, &id3);
    for (int i = 0; i < 1000 && queue_waiting(r.q) == 0; ++i) UTL_sleep(1);
    EXPECT_EQ(queue_waiting(r.q), 1);
    UTL_message_queue_write(r.q, &m1);
    UTL_message_queue_write(r.q, &m2);
    UTL_message_queue_write(r.q, &m3);
    UTL_thread_join(&id, &id2);
    EXPECT_EQ(r.got[0], &m1);
    EXPECT_EQ(r.got[1], &m2);
    EXPECT_EQ(r.got[2], &m3);
    UTL_message_queue_write(r.q, &m1); // pending entries are dropped, m1 itself untouched
    UTL_message_queue_destroy(r.q);
}

TEST(MessageQueue, ACancelledReaderLeavesTheQueueUsable)
{
    UTL_message_queue* q;
    UTL_message_queue_create(&q);
    // unused takes both the second and third ids, which this test never reads.
    unsigned long id, unused;
    ordered_reader r{q, {}};
    UTL_thread_create(read_three, &r, &id, &unused, &unused);
    for (int i = 0; i < 1000 && queue_waiting(q) == 0; ++i) UTL_sleep(1);
    ASSERT_EQ(queue_waiting(q), 1);
    // The reader is cancelled while it blocks inside the read, then joined so it has fully ended
    // before the queue is checked.
    UTL_thread_murder(&id);
    UTL_thread_join(&id, &unused);
    EXPECT_EQ(pthread_mutex_trylock(&q->mutex), 0); // not left locked by the ended thread
    pthread_mutex_unlock(&q->mutex);
    // The waiting count the cancelled reader raised must have been taken back down, or later
    // writes would count a reader that no longer exists.
    EXPECT_EQ(queue_waiting(q), 0);
    int m;
    UTL_message_queue_write(q, &m);
    EXPECT_EQ(UTL_message_queue_read(q, 0), &m);
    UTL_message_queue_destroy(q);
}

// Counts reads that returned across both reader threads. It is global, so each test resets it
// first.
std::atomic<int> readers_done{0};

void* read_one(void* q)
{
    UTL_message_queue_read(static_cast<UTL_message_queue*>(q), -1);
    ++readers_done;
    return nullptr;
}

// Two readers block, and one write must wake exactly one of them. After the first finishes, 50 ms
// more gives a second, wrongly woken reader time to show, and the second write then releases the
// remaining reader so both joins return.
TEST(MessageQueue, OneWriteWakesOneOfTwoWaitingReaders)
{
    readers_done = 0;
    UTL_message_queue* q;
    UTL_message_queue_create(&q);
    unsigned long a, b, unused;
    UTL_thread_create(read_one, q, &a, &unused, &unused);
    UTL_thread_create(read_one, q, &b, &unused, &unused);
    for (int i = 0; i < 1000 && queue_waiting(q) < 2; ++i) UTL_sleep(1);
    int m;
    UTL_message_queue_write(q, &m);
    for (int i = 0; i < 1000 && readers_done == 0; ++i) UTL_sleep(1);
    UTL_sleep(50);
    EXPECT_EQ(readers_done.load(), 1);
    EXPECT_EQ(queue_waiting(q), 1);
    UTL_message_queue_write(q, &m);
    UTL_thread_join(&a, &unused);
    UTL_thread_join(&b, &unused);
    EXPECT_EQ(readers_done.load(), 2);
    UTL_message_queue_destroy(q);
}

// {5, 999999000} plus 1 ms gives 1000999000 ns, which carries to {6, 999000}. {10, 600000000} plus
// 1500 ms gives 2100000000 ns, which carries two seconds to {12, 100000000}.
TEST(MessageQueue, DeadlinesCarryAndRunOnTheMonotonicClock)
{
    struct carry_case {
        timespec now;
        int ms;
        timespec expected;
    } cases[] = {
        {{5, 999999000}, 1, {6, 999000}},
        {{10, 600000000}, 1500, {12, 100000000}},
        {{7, 0}, 2000, {9, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        const timespec t = UTL_add_ms(c.now, c.ms);
        EXPECT_EQ(t.tv_sec, c.expected.tv_sec);
        EXPECT_EQ(t.tv_nsec, c.expected.tv_nsec);
    }
    // Setting the wall clock must not move a wait: the deadline lies on the monotonic line.
    timespec before, after;
    clock_gettime(CLOCK_MONOTONIC, &before);
    const timespec d = UTL_queue_deadline(250);
    clock_gettime(CLOCK_MONOTONIC, &after);
    // Converts a timespec to whole nanoseconds, so the 250 ms deadline can be bracketed between
    // the two CLOCK_MONOTONIC readings taken around it.
    const auto ns = [](const timespec& t) { return t.tv_sec * 1000000000LL + t.tv_nsec; };
    EXPECT_GE(ns(d), ns(before) + 250000000LL);
    EXPECT_LE(ns(d), ns(after) + 250000000LL);
}

} // namespace
