// log_text_test.cpp - outside text as alerts and the log take it: cut to one
// length with one mark, never inside a character, and control bytes escaped.
#include "foundation/log_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string mark(text_cut_mark);

TEST(LogText, LongTextIsCutToOneLengthWithTheMark)
{
    struct row {
        const char* what;
        std::string text;
        std::string cut;
    } rows[] = {
        {"short", "Skylume 10", "Skylume 10"},
        {"empty", "", ""},
        {"exactly the length", std::string(text_keep_bytes, 'a'), std::string(text_keep_bytes, 'a')},
        {"one byte more", std::string(text_keep_bytes + 1, 'a'),
         std::string(text_keep_bytes - mark.size(), 'a') + mark},
        {"ten megabytes", std::string(10 << 20, 'a'), std::string(text_keep_bytes - mark.size(), 'a') + mark},
        // "é" would straddle the cut: it goes whole.
        {"a character at the cut", std::string(text_keep_bytes - mark.size() - 1, 'a') + "\xc3\xa9" + "tail" + mark,
         std::string(text_keep_bytes - mark.size() - 1, 'a') + mark},
        // Bytes that continue no character: a cut between them splits none.
        {"stray continuation bytes", std::string(2 * text_keep_bytes, '\x9b'),
         std::string(text_keep_bytes - mark.size() - 3, '\x9b') + mark},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string cut = UTL_cut_text(r.text);
        EXPECT_EQ(cut, r.cut);
        EXPECT_LE(cut.size(), text_keep_bytes);
        EXPECT_EQ(UTL_cut_text(cut), cut) << "cutting again changes nothing";
    }
}

TEST(LogText, ControlBytesAreEscapedAndTheRestKept)
{
    struct row {
        const char* what;
        std::string text;
        std::string logged;
    } rows[] = {
        {"plain", "Top/Resources/a b.txt", "Top/Resources/a b.txt"},
        {"SOH", "a\x01" "b", "a\\x01b"},
        {"terminal colour", "\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {"line breaks and tab", "a\r\nb\tc", "a\\x0d\\x0ab\\x09c"},
        {"NUL", std::string("a\0b", 3), "a\\x00b"},
        {"DEL", "a\x7f", "a\\x7f"},
        {"UTF-8", "Sky\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9b\xab \xc2\xa0", "Sky\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9b\xab \xc2\xa0"},
        // A backslash is escaped too: text that looks like an escape stays told apart.
        {"a backslash", "a\\b", "a\\x5cb"},
        {"an escape's look-alike", "\\x1b[31m", "\\x5cx1b[31m"},
        {"a backslash before a control", "\\\x1b", "\\x5c\\x1b"},
        // C1 controls: CSI (0x9b) and NEL (0x85) as bytes of no character, and as UTF-8.
        {"C1 bytes", "a\x9b" "31mb\x85" "c\x80\x9f", "a\\x9b31mb\\x85c\\x80\\x9f"},
        {"C1 in UTF-8", "a\xc2\x9b" "31mb\xc2\x85" "c\xc2\x80\xc2\x9f", "a\\xc2\\x9b31mb\\xc2\\x85c\\xc2\\x80\\xc2\\x9f"},
        // Bytes of a broken character are not read into one: a lead byte alone
        // stays as it is, the 0x80..0x9f byte after it is a C1 control.
        {"a lead byte before a C1 byte", "\xe0\x9b" "x", "\xe0\\x9bx"},
        {"an overlong C1", "\xc1\x9b", "\xc1\\x9b"},
        {"a surrogate's bytes", "\xed\xa0\x80", "\xed\xa0\\x80"},
        {"a character cut short", "\xe2\x82", "\xe2\\x82"},
        {"bytes of no character above the C1 range", "\xa0\xff\xfe", "\xa0\xff\xfe"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(UTL_log_text(r.text), r.logged);
    }
}

// The cut comes first, so the escapes of a long hostile text stay bounded.
TEST(LogText, ALongHostileTextIsCutThenEscaped)
{
    const std::string logged = UTL_log_text(std::string(10 << 20, '\x1b'));
    const std::size_t kept = text_keep_bytes - mark.size();
    EXPECT_EQ(logged.size(), kept * 4 + mark.size());
    EXPECT_EQ(logged.substr(0, 8), "\\x1b\\x1b");
    EXPECT_EQ(logged.substr(logged.size() - mark.size()), mark);
}

} // namespace
