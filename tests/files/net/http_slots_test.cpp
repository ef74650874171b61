// Download slots against a scripted fault server on 127.0.0.1, reached through
// the proxy setting (the direct port is fixed at 80): the verdict of each kind
// of reply, what lands on disk, the failure log and the idle time-out.
#include "net_fixture.h"

#include "files/io_errors.h"
#include "foundation/log_text.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Host name passed to net_check in most tests. The connection itself goes to the fault server
// through use_proxy, so this name only has to show up as given in the failure log's server line.
const char* const kServer = "dl.skylume.test";

std::string reply(const std::string& status, const std::string& headers, const std::string& body)
{
    return "HTTP/1.1 " + status + "\r\n" + headers + "\r\n" + body;
}

// A 200 reply whose Content-Length equals the body size, so a transfer can end on the length
// alone. For example, ok("hello") carries "Content-Length: 5".
std::string ok(const std::string& body)
{
    return reply("200 OK", "Content-Length: " + std::to_string(body.size()) + "\r\n", body);
}

// The failure log of a request refused before it was sent: no socket, EINVAL.
std::string refused_log(const std::string& dest, const std::string& server, const std::string& path)
{
    // Both the server and the path go through UTL_log_text, the escaping the code under test must
    // apply. IsErr is 1 while IsDone and IsComplete stay 0. With no reply there is no status, so
    // GetStat is 0 and the response reads " (#0)".
    return "Refused a request whose server, path or header lines hold control characters.\n"
           "HTTP Error for " + dest + "\n"
           "   server     =" + UTL_log_text(server) + "\n" // the control characters escaped
           "   file       =" + UTL_log_text(path) + "\n"
           "   IsDone     =0\n"
           "   IsComplete =0\n"
           "   IsErr      =1\n"
           "   GetStat    =0\n"
           "   GetOSErr   =" + std::to_string(EINVAL) + "\n"
           "   response   = (#0)\n\n";
}

// Polls slot 2 for path into dest until its transfer has written `bytes` of
// the body or has ended; the last verdict.
int poll_until_written(const std::string& path, const std::string& dest, std::uint64_t bytes)
{
    // Starting at net_running makes the loop run at least once. A result of net_running means
    // either slot 2 has written the wanted bytes or the million-call cap ran out, so callers
    // assert on it and then check the slot.
    int r = net_running;
    for (int i = 0; i < 1000000 && r == net_running && (!http.slots[2] || http.slots[2]->bytes_written < bytes); ++i)
        r = http.net_check(2, kServer, path, dest);
    return r;
}

// Caps the size of every file this process writes, so that a write past the
// cap fails with EFBIG (the signal it would raise is ignored meanwhile).
class file_size_cap {
public:
    explicit file_size_cap(rlim_t bytes)
    {
        // The old limits are saved first so that the destructor can put back both the soft and the
        // hard value exactly.
        getrlimit(RLIMIT_FSIZE, &old_limit);
        // SIGXFSZ is ignored before the limit drops. With its default action, a write past the cap
        // would end the test process; while it is ignored, the write fails with EFBIG instead.
        old_handler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered and the old hard limit is kept. An unprivileged process
        // may raise its soft limit again up to the hard one, so the destructor can undo the cap.
        const rlimit cap{bytes, old_limit.rlim_max};
        setrlimit(RLIMIT_FSIZE, &cap);
    }
    ~file_size_cap()
    {
        // The limit is restored before the handler, so SIGXFSZ is still ignored for as long as the
        // cap can be hit.
        setrlimit(RLIMIT_FSIZE, &old_limit);
        std::signal(SIGXFSZ, old_handler);
    }
    // Copying is deleted because each copy would restore the limits and the handler again when it
    // is destroyed.
    file_size_cap(const file_size_cap&) = delete;
    file_size_cap& operator=(const file_size_cap&) = delete;

private:
    rlimit old_limit{};
    // The SIGXFSZ disposition in force before construction, which the destructor puts back.
    void (*old_handler)(int) = SIG_DFL;
};

using slots_fixture = net_fixture;

// Each case runs one scripted reply against its own server on slot 2. It checks the verdict,
// whether a failure entry was logged, whether the destination exists and what it holds, and that
// no alert was raised.
TEST_F(slots_fixture, EachKindOfReplyGetsItsVerdictAndLeavesItsFile)
{
    struct verdict_case {
        const char* name;
        std::vector<fault_step> script;
        // The value pump must return: net_done or net_failed.
        int verdict;
        bool logged;       // a failure log entry was written
        bool file_made;
        std::string file;  // the destination's bytes when made
    };
    // The header promises 10 bytes but only 5 follow. With an orderly close, the 5 bytes stay on
    // disk, but the transfer does not succeed.
    const std::string half = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello";
    // Status 200 to 299 succeeds and 300 or above fails with a log entry and no file. Without a
    // usable length (missing, negative, non-numeric, a lower-case name, or one past 32 bits), the
    // transfer can only end by time-out, unlogged, and it keeps what it wrote. For example,
    // 4294967301 is 2^32 + 5, and cut to 32 bits it would read 5 and wrongly match "hello".
    const verdict_case cases[] = {
        {"whole reply in one piece", {send_bytes(ok("hello"))}, net_done, false, true, "hello"},
        {"reply fed three bytes at a time", {send_bytes(ok("hello world"), 3, 1)}, net_done, false, true, "hello world"},
        {"interim 100 block first, one byte at a time",
         {send_bytes("HTTP/1.1 100 Continue\r\nX-Interim: 1\r\n\r\n" + ok("abc"), 1, 1)}, net_done, false, true, "abc"},
        {"interim block and final reply in one piece, then silence",
         {send_bytes("HTTP/1.1 100 Continue\r\n\r\n" + ok("abc")), step(fault_step::hold)}, net_done, false, true, "abc"},
        {"empty body", {send_bytes(ok(""))}, net_done, false, true, ""},
        {"status 299 is success", {send_bytes(reply("299 Odd", "Content-Length: 2\r\n", "ok"))}, net_done, false, true, "ok"},
        {"status 300 is not, and makes no file", {send_bytes(reply("300 Multiple", "Content-Length: 2\r\n", "no"))}, net_failed, true, false, ""},
        {"404 body is not the file", {send_bytes(reply("404 Not Found", "Content-Length: 4\r\n", "gone"))}, net_failed, true, false, ""},
        {"500 then reset", {send_bytes(reply("500 Oops", "Content-Length: 3\r\n", "bad")), step(fault_step::reset)},
         net_failed, true, false, ""},
        {"redirect not followed", {send_bytes(reply("301 Moved", "Location: /x\r\nContent-Length: 0\r\n", ""))},
         net_failed, true, false, ""},
        {"orderly close before the length: time-out", {send_bytes(half), step(fault_step::close)}, net_failed, false, true, "hello"},
        {"no length: time-out even when whole", {send_bytes(reply("200 OK", "", "hello")), step(fault_step::close)},
         net_failed, false, true, "hello"},
        {"negative length is unknown", {send_bytes(reply("200 OK", "Content-Length: -5\r\n", "hello")), step(fault_step::close)},
         net_failed, false, true, "hello"},
        {"non-numeric length is unknown", {send_bytes(reply("200 OK", "Content-Length: abc\r\n", "hello")), step(fault_step::close)},
         net_failed, false, true, "hello"},
        {"lower-case header name is no length", {send_bytes(reply("200 OK", "content-length: 5\r\n", "hello")), step(fault_step::close)},
         net_failed, false, true, "hello"},
        {"leading blanks and a plus read fine", {send_bytes(reply("200 OK", "Content-Length:   +5\r\n", "hello"))},
         net_done, false, true, "hello"},
        {"length past 4 GiB is not cut to 32 bits", {send_bytes(reply("200 OK", "Content-Length: 4294967301\r\n", "hello")),
                                                     step(fault_step::close)},
         net_failed, false, true, "hello"},
        {"bytes past the length are not written", {send_bytes(ok("hel") + "lo, and more"), step(fault_step::hold)},
         net_done, false, true, "hel"},
        {"first of two lengths wins", {send_bytes(reply("200 OK", "Content-Length: 2\r\nContent-Length: 5\r\n", "hello"))},
         net_done, false, true, "he"},
        {"header without line ends fails", {send_bytes(std::string(300000, 'x')), step(fault_step::hold)},
         net_failed, true, false, ""},
        {"lone LF line ends never end the header", {send_bytes("HTTP/1.1 200 OK\nContent-Length: 2\n\nhi"), step(fault_step::hold)},
         net_failed, false, false, ""},
        {"status line without reason is not one", {send_bytes("HTTP/1.1 200 \r\nContent-Length: 2\r\n\r\nhi"), step(fault_step::hold)},
         net_failed, false, false, ""},
        {"server that never answers", {step(fault_step::hold)}, net_failed, false, false, ""},
        {"reset before any reply", {step(fault_step::reset)}, net_failed, true, false, ""},
    };
    // Numbers the destinations so that every case writes its own file, and a file left by an
    // earlier case cannot satisfy a later check.
    int n = 0;
    for (const verdict_case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server per case, so each script runs from its first step.
        fault_server srv(c.script);
        use_proxy(srv.port());
        const std::string dest = dir / ("case" + std::to_string(n++) + ".zip");
        // The log grows across the cases, so only the text added from here on is checked.
        const std::size_t log_before = log().size();
        EXPECT_EQ(pump(2, kServer, "/files/a.zip", dest, &srv), c.verdict);
        // The slot must be free again whatever the verdict.
        EXPECT_EQ(http.slots[2], nullptr);
        const std::string entry = log().substr(log_before);
        EXPECT_EQ(entry.find("HTTP Error for " + dest + "\n") != std::string::npos, c.logged) << entry;
        // access with F_OK tests only whether the file exists. An error status must leave no file
        // at all, not even an empty one.
        EXPECT_EQ(access(dest.c_str(), F_OK) == 0, c.file_made);
        if (c.file_made) {
            EXPECT_EQ(read_file(dest), c.file);
        }
        // None of these replies may raise an alert; they only produce verdicts and log entries.
        EXPECT_TRUE(alerts.alerts().empty());
    }
}

TEST_F(slots_fixture, ResetInTheMiddleFailsAtOnceWithTheFullLog)
{
    // After 4 of the 8 promised bytes, the server waits for go() and then resets, so the test can
    // look at the transfer while it is half done.
    fault_server srv({send_bytes("HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nhalf"), step(fault_step::wait_go),
                      step(fault_step::reset)});
    use_proxy(srv.port());
    const std::string dest = dir / "0.zip";
    // The path holds a space, which is no control character, so it reaches the log as it is.
    ASSERT_EQ(poll_until_written("/a b.zip", dest, 4), net_running);
    // 4 of the 8 bytes in Content-Length have been written: 4 / 8 = 50 percent.
    EXPECT_FLOAT_EQ(http.percent_done(2), 50.0f);
    srv.go();
    // The reset fails the transfer without a time-out, and the entry below records the 200 status
    // that had already arrived.
    EXPECT_EQ(pump(2, kServer, "/a b.zip", dest), net_failed);
    // The half body written before the reset stays on disk.
    EXPECT_EQ(read_file(dest), "half");
    EXPECT_EQ(log(), "HTTP Error for " + dest + "\n"
                     "   server     =dl.skylume.test\n"
                     "   file       =/a b.zip\n"
                     "   IsDone     =1\n"
                     "   IsComplete =0\n"
                     "   IsErr      =0\n"
                     "   GetStat    =3\n"
                     "   GetOSErr   =0\n"
                     "   response   =OK (#200)\n\n");
}

// Cancelling ends a transfer where it stands, quietly: the slot is free, the
// part written stays for the owner, who is told its path.
TEST_F(slots_fixture, CancelDropsTheTransferAndLeavesItsFile)
{
    // hold keeps the connection open with no more data, so the transfer is in the middle of the
    // body when it is cancelled.
    fault_server srv({send_bytes("HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nhalf"), step(fault_step::hold)});
    use_proxy(srv.port());
    const std::string dest = dir / "0.zip";
    ASSERT_EQ(poll_until_written("/a.zip", dest, 4), net_running);
    // cancel returns the destination prefixed with app_path; this is the path the owner is told.
    EXPECT_EQ(http.cancel(2), app_path + dest);
    EXPECT_EQ(http.slots[2], nullptr);
    EXPECT_EQ(read_file(dest), "half");
    EXPECT_EQ(log(), "");
    // A slot already freed, the first slot, and the indices -1 and slot_count all return an empty
    // string. Unlike net_check with a bad slot, cancel raises no fatal alert.
    for (const int slot : {2, 0, -1, slot_count}) EXPECT_EQ(http.cancel(slot), "") << slot; // nothing there
}

TEST_F(slots_fixture, TimeOutCountsFromTheLastBodyDataAndNotBefore30Seconds)
{
    // The server waits before it sends anything, so the first net_check only starts the transfer.
    fault_server srv({step(fault_step::wait_go), send_bytes("HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nhalf"),
                      step(fault_step::hold)});
    use_proxy(srv.port());
    const std::string dest = dir / "0.zip";
    // A free slot reports 0 percent, while a started slot with no header block yet reports -1.
    EXPECT_FLOAT_EQ(http.percent_done(2), 0.0f); // free
    EXPECT_EQ(http.net_check(2, kServer, "/a.zip", dest), net_running);
    EXPECT_FLOAT_EQ(http.percent_done(2), -1.0f); // no header block yet
    srv.go();
    ASSERT_EQ(poll_until_written("/a.zip", dest, 4), net_running);
    // last_activity is on the frame clock, which advance moves. The limit is counted from this
    // stamp.
    const float stalled_at = http.slots[2]->last_activity;
    advance(30.0 - stalled_at);
    // Exactly at the limit the transfer goes on; only 0.01 s later does it fail.
    EXPECT_EQ(http.net_check(2, kServer, "/a.zip", dest), net_running); // exactly 30 s: still running
    advance(0.01);
    EXPECT_EQ(http.net_check(2, kServer, "/a.zip", dest), net_failed);
    EXPECT_EQ(http.slots[2], nullptr);
    // A time-out leaves no log entry, unlike a reset or an error status.
    EXPECT_EQ(log(), ""); // a time-out is not logged
    EXPECT_EQ(read_file(dest), "half");
}

TEST_F(slots_fixture, ASlowTrickleNeverTimesOut)
{
    // Four pieces of the body, each sent only when the test has seen the one
    // before and moved the frame clock on by 29 s: however slowly this machine
    // runs, no two pieces arrive together.
    const std::string piece(10, 't'), body = piece + piece + piece + piece;
    // The header comes with no body bytes; each 10-byte piece then waits for its own go().
    std::vector<fault_step> script{send_bytes(reply("200 OK", "Content-Length: 40\r\n", ""))};
    for (int i = 0; i < 4; ++i) {
        script.push_back(step(fault_step::wait_go));
        script.push_back(send_bytes(piece));
    }
    fault_server srv(script);
    use_proxy(srv.port());
    const std::string dest = dir / "0.zip";
    int r = net_running;
    // The byte count at the last jump. A change in it means a new piece arrived.
    std::uint64_t seen = 0;
    int jumps = 0;
    // Releases the first piece; each later piece is released after a jump.
    srv.go();
    // A real-time bound, so a stuck transfer ends the loop instead of hanging, and the verdict
    // check then fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (r == net_running && std::chrono::steady_clock::now() < deadline) {
        r = http.net_check(2, kServer, "/a.zip", dest);
        if (r == net_running && http.slots[2]->bytes_written != seen) {
            seen = http.slots[2]->bytes_written;
            // 29 s is just under the 30 s limit, so each jump alone cannot cause a time-out.
            advance(29.0); // every piece comes 29 s of frame time after the last
            ++jumps;
            srv.go();
        }
    }
    EXPECT_EQ(r, net_done);
    // The call that sees the last piece usually also finishes the transfer, so at least three
    // jumps are certain. Three jumps add 3 × 29 = 87 s, far past 30 s, so the limit must restart
    // with each piece.
    EXPECT_GE(jumps, 3);
    EXPECT_EQ(read_file(dest), body);
}

TEST_F(slots_fixture, ABusySlotGoesOnWithItsFirstArgumentsAndLogsTheCurrentOnes)
{
    fault_server srv({step(fault_step::wait_go), send_bytes(reply("404 Not Found", "Content-Length: 2\r\n", "no")),
                      step(fault_step::hold)});
    use_proxy(srv.port());
    const std::string first = dir / "first.zip";
    // The first call on slot 3 fixes the server, path and destination for the whole transfer.
    int r = http.net_check(3, kServer, "/first.zip", first);
    srv.go(); // the reply comes only after the call that started the transfer
    // Later calls pass other arguments until the header is parsed or the verdict changes; none of
    // them may restart the transfer.
    for (int i = 0; i < 1000000 && r == net_running && !http.slots[3]->headers_done; ++i)
        r = http.net_check(3, "other.test", "/second.zip", dir / "second.zip");
    EXPECT_EQ(r, net_failed);
    // A single connection shows that the later arguments never opened a second one.
    EXPECT_EQ(srv.connections(), 1);
    EXPECT_NE(srv.request().find("/first.zip"), std::string::npos);
    // The reply is a 404, so the first destination is never made either.
    EXPECT_EQ(access(first.c_str(), F_OK), -1); // an error reply makes no file
    EXPECT_EQ(access((dir / "second.zip").c_str(), F_OK), -1);
    // The failure entry names the arguments of the call that reported it, not those the transfer
    // was started with.
    EXPECT_NE(log().find("HTTP Error for " + dir / "second.zip" + "\n   server     =other.test\n"
                         "   file       =/second.zip\n"), std::string::npos);
}

TEST_F(slots_fixture, ProgrammingErrorsAreFatalAndAnUnknownServerFailsAtOnce)
{
    struct alert_case {
        int slot;
        const char* server;
        const char* path;
        const char* first_line;
    };
    // Slots -1 and 6 lie just outside 0 to 5, the first and last slots used below. A server ending
    // in '/', a path not starting with '/', and an empty path each count as programming errors.
    const alert_case cases[] = {
        {-1, kServer, "/a.zip", "Too many download objects requested!"},
        {6, kServer, "/a.zip", "Too many download objects requested!"},
        {2, "dl.skylume.test/", "/a.zip", "net_check error! You have a dirchar at the end of the server name!"},
        {2, kServer, "a.zip", "net_check error! You do not have a dirchar at the beginning of the directory name!"},
        {2, kServer, "", "net_check error! You do not have a dirchar at the beginning of the directory name!"},
    };
    for (const alert_case& c : cases) {
        SCOPED_TRACE(c.first_line);
        try {
            http.net_check(c.slot, c.server, c.path, dir / "x");
            ADD_FAILURE() << "no fatal alert";
        } catch (const fatal_alert& a) {
            EXPECT_EQ(a.lines.l1, c.first_line);
        }
        // A fatal alert leaves slot 2 free.
        EXPECT_EQ(http.slots[2], nullptr);
    }
    for (int slot : {0, 5}) // the first and last slots exist: an unknown (empty) server fails in one call
        EXPECT_EQ(http.net_check(slot, "", "/a.zip", dir / "x"), net_failed);
    EXPECT_NE(log().find("Translated server  to IP addy: 0.0.0.0 and port = 80\n"), std::string::npos);
    EXPECT_NE(log().find("   GetStat    =0\n   GetOSErr   =20011\n   response   = (#0)\n\n"), std::string::npos);
}

// A server's name comes from outside (a server list, a manifest): one that no
// lookup finds is logged as every outside text is, its C1 controls (here the
// one-byte CSI, U+009B, which some terminals obey as ESC [) and its
// backslashes escaped. A label of more than 63 bytes is never sent to a name
// server, so the lookup fails at once on any machine.
TEST_F(slots_fixture, AnUnknownServersNameReachesTheLogEscaped)
{
    // 64 bytes, one more than a label may hold.
    const std::string label(64, 'a');
    const std::string server = "dl\\\xc2\x9b[2J" + label + ".test";
    EXPECT_EQ(http.net_check(2, server, "/a.zip", dir / "x.zip"), net_failed);
    // The backslash is logged as \x5c and each byte of the two-byte control as \xNN. The "[2J"
    // that follows is plain text and passes unchanged.
    EXPECT_NE(log().find("Translated server dl\\x5c\\xc2\\x9b[2J" + label +
                         ".test to IP addy: 0.0.0.0 and port = 80\n"),
              std::string::npos)
        << UTL_log_text(log());
    // The raw two-byte sequence must not appear anywhere in the log.
    EXPECT_EQ(log().find("\xc2\x9b"), std::string::npos) << "a C1 control reached the log raw";
}

TEST_F(slots_fixture, ControlCharactersInServerOrPathAreNeverSent)
{
    struct inject_case {
        const char* name;
        std::string server;
        std::string path;
    };
    // Each case puts a CR, LF, NUL, tab or DEL into the server or the path.
    const inject_case cases[] = {
        {"CR LF in the path", kServer, "/a.zip HTTP/1.1\r\nX-Evil: 1\r\n\r\nGET /b.zip"},
        {"LF in the server", std::string(kServer) + "\nX-Evil: 1", "/a.zip"},
        {"NUL in the path", kServer, std::string("/a.zip\0/../../etc/passwd", 24)},
        {"NUL in the server", std::string("dl\0evil.test", 12), "/a.zip"},
        {"tab in the path", kServer, "/a\t.zip"},
        {"DEL in the server", std::string(kServer) + "\x7f", "/a.zip"},
    };
    // The server would answer if anyone connected; the connection count at the end must still be
    // 0.
    fault_server srv({send_bytes(ok("hello"))});
    use_proxy(srv.port());
    for (const inject_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t log_before = log().size();
        EXPECT_EQ(http.net_check(2, c.server, c.path, dir / "x.zip"), net_failed);
        EXPECT_EQ(http.slots[2], nullptr);
        // The whole appended entry must equal refused_log, with the control characters escaped.
        EXPECT_EQ(log().substr(log_before), refused_log(dir / "x.zip", c.server, c.path));
    }
    EXPECT_EQ(srv.connections(), 0);
    // A refused request makes no destination file.
    EXPECT_EQ(access((dir / "x.zip").c_str(), F_OK), -1);
}

TEST_F(slots_fixture, TheDestinationIsNeverWrittenThroughALinkAndItsCloseIsChecked)
{
    struct dest_case {
        const char* name;
        std::string dest;
        std::string body;
        rlim_t size_cap; // 0: none
        int error;
    };
    write_file(dir / "victim", "precious");
    // link.zip points at victim. The expected ELOOP shows that the link was refused rather than
    // followed.
    ASSERT_EQ(symlink((dir / "victim").c_str(), (dir / "link.zip").c_str()), 0);
    ASSERT_EQ(mkdir((dir / "folder.zip").c_str(), 0755), 0);
    // /dev/null opens, but it is no regular file, hence EINVAL. Under a 4-byte cap, the 5-byte
    // body fails only once its bytes reach the file at the final flush, while the 200000-byte body
    // fails in the middle of writing. Both give EFBIG.
    const dest_case cases[] = {
        {"symbolic link", dir / "link.zip", "hello", 0, ELOOP},
        {"a folder", dir / "folder.zip", "hello", 0, EISDIR},
        {"missing folder", dir / "none/a.zip", "hello", 0, ENOENT},
        {"a device is no file", "/dev/null", "hello", 0, EINVAL},
        {"no room at the final flush", dir / "capped1.zip", "hello", 4, EFBIG},
        {"no room while writing", dir / "capped2.zip", std::string(200000, 'b'), 4, EFBIG},
    };
    for (const dest_case& c : cases) {
        SCOPED_TRACE(c.name);
        fault_server srv({send_bytes(ok(c.body)), step(fault_step::hold)});
        use_proxy(srv.port());
        const std::size_t log_before = log().size(); // flushes the log: nothing of it is written under the cap
        // Held in an optional so that the cap exists only around the pump. The reset below lifts
        // it before the log is read or another file is written.
        std::optional<file_size_cap> cap;
        if (c.size_cap) cap.emplace(c.size_cap);
        EXPECT_EQ(pump(2, kServer, "/a.zip", c.dest, &srv), net_failed);
        cap.reset();
        EXPECT_NE(log().substr(log_before).find("   GetOSErr   =" + std::to_string(c.error) + "\n"), std::string::npos)
            << log().substr(log_before);
    }
    // The file behind the link still has its old bytes.
    EXPECT_EQ(read_file(dir / "victim"), "precious");
}

TEST_F(slots_fixture, AFifoAtTheDestinationFailsTheDownloadWithoutWaitingForAReader)
{
    struct fifo_case {
        const char* name;
        bool reader; // a reader holds the FIFO open
        int error;
    };
    // A non-blocking write-only open of a FIFO with no reader fails with ENXIO. With a reader, the
    // open succeeds, and the destination is then refused because it is no regular file.
    const fifo_case cases[] = {
        {"nobody reads: the open itself is refused", false, ENXIO},
        {"someone reads: refused as no regular file", true, EINVAL},
    };
    int n = 0;
    for (const fifo_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dest = dir / ("fifo" + std::to_string(n++) + ".zip");
        ASSERT_EQ(mkfifo(dest.c_str(), 0644), 0);
        // A non-blocking read-only open of a FIFO returns at once, so the test itself never waits
        // for a writer.
        const int reader = c.reader ? open(dest.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        // Should the open wait after all, a late reader lets it go after 10 s
        // (room for a loaded machine), so the test fails instead of hanging.
        std::atomic<bool> finished{false}, rescued{false};
        // After 10 s without finished, the watchdog opens a reader, which releases any writer
        // blocked in its open. It records the rescue and keeps that reader open until the download
        // has ended.
        std::thread watchdog([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!finished.load() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (finished.load()) return;
            const int late = open(dest.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            rescued.store(true);
            while (!finished.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (late >= 0) close(late);
        });
        fault_server srv({send_bytes(ok("hello")), step(fault_step::hold)});
        use_proxy(srv.port());
        const std::size_t log_before = log().size();
        const int verdict = pump(2, kServer, "/a.zip", dest, &srv);
        // finished is set before the join, so the watchdog stops either while it waits or after a
        // rescue.
        finished.store(true);
        watchdog.join();
        EXPECT_FALSE(rescued.load()) << "the open waited for a reader";
        EXPECT_EQ(verdict, net_failed);
        EXPECT_NE(log().substr(log_before).find("   GetOSErr   =" + std::to_string(c.error) + "\n"), std::string::npos)
            << log().substr(log_before);
        if (reader >= 0) {
            char byte;
            // A FIFO with no bytes reads 0 once no writer remains, or -1 with EAGAIN while a
            // writer is open; either way it is at most 0.
            EXPECT_LE(read(reader, &byte, 1), 0) << "bytes went into the FIFO"; // empty: EOF or would block
            close(reader);
        }
    }
}

} // namespace
