// The mapped-file reader: mapping, refusals, the common header, word reads.
#include "files/xmap.h"

#include "files/find_path.h"
#include "foundation/hl_types.h"
#include "foundation/log_text.h"
#include "support/testkit.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

// One row of the header table: the bytes written to the file, the arguments for check_file and the
// expected results. The versions list gets its closing 0 appended just before the call.
struct header_case {
    const char* name;
    std::string bytes;
    int type;
    std::vector<int> versions; // without the closing 0
    const char* keyword;
    int want;                  // result of check_file
    long cursor;               // offset of the cursor afterwards; -1: not checked
    int swap;                  // swap_bytes afterwards; -1: not checked
};

// Builds the string with an explicit length so that embedded NUL bytes stay in it. The plain const
// char* constructor would stop at the first NUL.
std::string S(const char* p, std::size_t n) { return std::string(p, n); }

TEST(CheckFile, HeaderBytesGiveTheVersionOrNothing)
{
    // CR LF line ends, an empty line, blanks before the version and a tab before the line after
    // the keyword. The expected cursor, size minus 9, is the 'V' of "VERSION x". So the reader
    // steps past the CR LF and the tab that follow the keyword.
    const std::string dvd = "I\r\n\r\n  900 version\r\nDVD\r\n\tVERSION x";
    // Worked numbers: "9a" gives 9*10 + ('a' - '0') = 90 + 49 = 139. The bytes 84 03 00 00 read
    // little-endian give 0x384 = 900, and BC 02 gives 0x2BC = 700. 20 03 gives 800, which is not
    // in {700, 8000}, so that case returns 0. Cursor 15 is "I\n" (2) plus "9001 version\n" (13),
    // which lands on the third line.
    const header_case cases[] = {
        {"written by the program", "I\n9001 version\nkey 1\n", io_text, {9001}, nullptr, 9001, 15, -1},
        {"A as type letter", "A\n9001 version\nk", io_text, {9001}, nullptr, 9001, 15, -1},
        {"rest of line 1 ignored", "I whatever\n9001\nk", io_text, {9001}, nullptr, 9001, 16, -1},
        {"blank before the letter", " I\n9001 version\n", io_text, {9001}, nullptr, 0, -1, -1},
        {"byte-order mark", "\xEF\xBB\xBFI\n9001 version\n", io_text, {9001}, nullptr, 0, -1, -1},
        {"other version", "I\n9000 version\nk", io_text, {9001}, nullptr, 0, -1, -1},
        {"second of two versions", "I\n900 version\nINSTALLER\nDIR a", io_text, {840, 900}, "INSTALLER", 900, 24, -1},
        {"CR LF, empty lines, indent", dvd, io_text, {900}, "DVD", 900, long(dvd.size()) - 9, -1},
        {"NUL between header lines", S("I\0\0009001 version\0k", 17), io_text, {9001}, nullptr, 9001, 16, -1},
        {"ends after the keyword", "I\n900 version\nDVD", io_text, {900}, "DVD", 900, 17, -1},
        {"keyword with a letter more", "I\n900 version\nDVDX\n", io_text, {900}, "DVD", 0, 14, -1},
        {"keyword missing", "I\n900 version\n", io_text, {900}, "DVD", 0, 14, -1},
        {"keyword case differs", "I\n900\ndvd\n", io_text, {900}, "DVD", 0, 6, -1},
        {"negative version", "I\n-5\n", io_text, {-5}, nullptr, -5, -1, -1},
        {"minus then plus", "I\n-+5\n", io_text, {5}, nullptr, 5, -1, -1},
        {"blank after the sign", "I\n- 5\n", io_text, {5}, nullptr, 0, -1, -1},
        {"letter counted as a digit", "I\n9a\n", io_text, {139}, nullptr, 139, -1, -1},
        {"version 0 never matches", "I\n0\n", io_text, {}, nullptr, 0, -1, -1},
        {"truncated: letter only", "I", io_text, {9001}, nullptr, 0, -1, -1},
        {"truncated: no version", "I\n", io_text, {9001}, nullptr, 0, -1, -1},
        {"truncated inside the version", "I\n90", io_text, {90}, nullptr, 90, 4, -1},
        {"binary bytes as text", S("\x89PNG\r\n\x1a\n\0\0", 10), io_text, {9001}, nullptr, 0, -1, -1},
        {"binary, little-endian", S("i\x84\x03\0\0data", 9), io_binary, {900}, nullptr, 900, 5, 0},
        {"binary, big-endian", S("a\0\0\x03\x84", 5), io_binary, {900}, nullptr, 900, 5, 1},
        {"binary 700 as written", S("i\xBC\x02\0\0", 5), io_binary, {700, 740}, nullptr, 700, 5, 0},
        {"binary, three bytes", S("i\x84\x03", 3), io_binary, {900}, nullptr, 0, -1, -1},
        {"binary, other type byte", S("I\x84\x03\0\0", 5), io_binary, {900}, nullptr, 0, -1, -1},
        {"binary, 8000 but not 800", S("i\x20\x03\0\0", 5), io_binary, {700, 8000}, nullptr, 0, -1, -1},
    };
    // One file name is reused for every case. Each case rewrites the file and maps it afresh, so
    // no state carries over between rows.
    temp_dir dir;
    for (const header_case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(dir / "f", c.bytes);
        xmap_class m(dir / "f");
        // Every row has at least one byte, so the mapping must succeed. Only check_file decides
        // the result.
        ASSERT_NE(m.begin, nullptr);
        std::vector<int> list = c.versions;
        list.push_back(0);
        EXPECT_EQ(m.check_file(c.type, list.data(), c.keyword, nullptr), c.want);
        // A value of -1 in the table marks a field the row does not check.
        if (c.cursor >= 0) { EXPECT_EQ(m.cursor - m.begin, c.cursor); }
        if (c.swap >= 0) { EXPECT_EQ(m.swap_bytes, c.swap); }
        // Holds after every call, whether check_file matched or refused.
        EXPECT_TRUE(m.begin <= m.cursor && m.cursor <= m.end);
    }
}

TEST(CheckFile, RestTextAndRepeatedChecks)
{
    temp_dir dir;
    write_file(dir / "f", "I\n9001 version (c) Maker  \nk v\n");
    xmap_class m(dir / "f");
    const int v[] = {9001, 0};
    std::string rest = "old";
    EXPECT_EQ(m.check_file(io_text, v, nullptr, &rest), 9001);
    EXPECT_EQ(rest, "version (c) Maker  ");
    // Moving the cursor to the end shows that a second call rescans from begin and does not go on
    // from the cursor.
    m.cursor = m.end;
    EXPECT_EQ(m.check_file(io_text, v, nullptr, &rest), 9001); // starts again from begin
    EXPECT_EQ(*m.cursor, 'k');

    // Nothing follows the version here. The old contents of rest are overwritten with an empty
    // string, not left in place.
    write_file(dir / "g", "I\n9001\n");
    xmap_class bare(dir / "g");
    EXPECT_EQ(bare.check_file(io_text, v, nullptr, &rest), 9001);
    EXPECT_EQ(rest, "");
}

// A type other than io_text or io_binary raises an alert, which the recorder catches and then
// throws as fatal_alert.
TEST(CheckFile, BadTypeIsAProgramFault)
{
    alert_recorder alerts;
    temp_dir dir;
    write_file(dir / "f", "I\n9001\n");
    xmap_class m(dir / "f");
    const int v[] = {9001, 0};
    EXPECT_THROW(m.check_file(10002, v, nullptr, nullptr), fatal_alert);
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].lines.l1, "Bad check_file type!");
}

TEST(Xmap, MapsWholeFilesAndEmptyOnes)
{
    temp_dir dir;
    write_file(dir / "data", "hello");
    write_file(dir / "empty", "");
    {
        xmap_class m(dir / "data");
        ASSERT_NE(m.begin, nullptr);
        EXPECT_EQ(std::string(m.begin, m.end), "hello");
        EXPECT_EQ(m.cursor, m.begin);
        EXPECT_GE(m.fd, 0);
        // retry on a live object releases the old mapping first
        EXPECT_NE(m.retry(dir / "empty"), nullptr);
        EXPECT_EQ(m.begin, m.end);
        const int v[] = {9001, 0};
        EXPECT_EQ(m.check_file(io_text, v, nullptr, nullptr), 0);
    }
    // An empty path maps nothing and leaves fd at -1.
    xmap_class none("");
    EXPECT_EQ(none.begin, nullptr);
    EXPECT_EQ(none.fd, -1);
}

TEST(Xmap, WhatCannotBeMappedLeavesNothingMapped)
{
    temp_dir dir;
    xer_capture log;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    mkdir((dir / "folder").c_str(), 0755);
    // Real files behind the refused names: only the refusal can leave them unmapped.
    write_file(dir / "a\\b", "data");
    write_file(dir / "c:d", "data");
    struct refusal {
        std::string path;
        const char* log_text; // nullptr: refused without a log line
    };
    const refusal cases[] = {
        {dir / "missing", nullptr},
        {dir / "folder", "xmap: not a regular file: "},
        {dir / "fifo", "xmap: not a regular file: "}, // must not block waiting for a writer
        {dir / "a\\b", "xmap: bad folder character in path: "},
        {dir / "c:d", "xmap: bad folder character in path: "},
        {dir / std::string(500, 'x'), "xmap: path too long: "},
    };
    // None may alert, let alone end the program.
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 80));
        // Only the log text added during this case is compared, so lines from earlier cases do not
        // count.
        const std::size_t logged_before = log.text().size();
        xmap_class m(c.path);
        EXPECT_EQ(m.begin, nullptr);
        EXPECT_EQ(m.end, nullptr);
        EXPECT_EQ(m.fd, -1);
        const std::string this_case = log.text().substr(logged_before);
        if (c.log_text) {
            // UTL_log_text is applied to the path, so the expected line holds the same escaped
            // form.
            EXPECT_EQ(this_case, c.log_text + UTL_log_text(c.path) + "\n"); // the backslash escaped
        } else {
            EXPECT_EQ(this_case, "");
        }
    }
}

TEST(Xmap, DescriptorZeroIsARealDescriptor)
{
    temp_dir dir;
    write_file(dir / "f", "abc");
    // Freeing descriptor 0 makes it the lowest free number, so the next open gets 0. The test
    // shows that the class treats 0 as a valid descriptor.
    const int saved = dup(0);
    ASSERT_GE(saved, 0);
    close(0);
    bool closed_by_destructor = false;
    {
        xmap_class m(dir / "f");
        EXPECT_EQ(m.fd, 0);
        EXPECT_NE(m.begin, nullptr);
    }
    // F_GETFD returns -1 on a closed descriptor. This shows that the destructor closed descriptor
    // 0.
    closed_by_destructor = fcntl(0, F_GETFD) == -1;
    // Standard input is restored before the check so that a failure does not leave descriptor 0
    // closed.
    dup2(saved, 0);
    close(saved);
    EXPECT_TRUE(closed_by_destructor);
}

// A relative name is looked up under app_path. With g_case_sensitive set to 1, "res/FILE.TXT"
// finds "Res/file.txt". With 0, the same name maps nothing.
TEST(Xmap, ProgramFolderPrefixAndLetterCase)
{
    temp_dir dir;
    mkdir((dir / "Res").c_str(), 0755);
    write_file(dir / "Res/file.txt", "x");
    app_path = dir.path() + "/";
    g_case_sensitive = 1;
    xmap_class m("res/FILE.TXT");
    g_case_sensitive = 0;
    xmap_class exact("res/FILE.TXT");
    EXPECT_NE(m.begin, nullptr);
    EXPECT_EQ(exact.begin, nullptr);

    alert_recorder alerts;
    // This path already starts with app_path while the prefix is still set. Adding the prefix
    // again raises a fatal alert, and line l4 of that alert holds the given path.
    EXPECT_THROW(xmap_class twice(dir / "Res/file.txt"), fatal_alert); // already holds app_path
    app_path.clear();
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts()[0].lines.l4, dir / "Res/file.txt");
}

// The header "a" with bytes 00 00 00 01 matches version 1. Then "ABCDEF" is read as 6 bytes: the
// first whole 4-byte word comes out reversed ("DCBA"), and the 2 bytes left over are copied
// unchanged ("EF").
TEST(ReadNRev, SwapsWholeWordsAndStopsAtTheEnd)
{
    temp_dir dir;
    write_file(dir / "f", S("a\0\0\0\x01" "ABCDEF", 11));
    xer_capture log;
    xmap_class m(dir / "f");
    const int v[] = {1, 0};
    ASSERT_EQ(m.check_file(io_binary, v, nullptr, nullptr), 1);
    char out[8] = {};
    ASSERT_EQ(m.read_n_rev(out, 6), 1);
    EXPECT_EQ(std::string(out, 6), "DCBAEF");
    EXPECT_EQ(m.cursor, m.end);
    // At the end of the data the read returns 0, logs a line and leaves the cursor where it was.
    EXPECT_EQ(m.read_n_rev(out, 1), 0);
    EXPECT_EQ(m.cursor, m.end);
    EXPECT_NE(log.text().find("Invalid read_n_rev read!"), std::string::npos);
}

} // namespace
