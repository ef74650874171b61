// log_text.h - how text from outside the program (a disc, a manifest, a server's
// reply, a file) may appear in an alert or in the log. A disc can carry a name
// of megabytes or terminal escapes; shown whole it would keep the alert busy
// drawing and fill the log, and written raw it would drive the terminal that
// reads the log. Any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The longest text kept, in bytes, mark included; and the mark that ends a cut one.
constexpr std::size_t text_keep_bytes = 1000;
constexpr std::string_view text_cut_mark = "... (cut)";

// text when it is at most text_keep_bytes long; else its start, not split
// inside a UTF-8 character, followed by text_cut_mark, text_keep_bytes in all.
// Cutting a cut text again changes nothing.
std::string UTL_cut_text(std::string_view text);

// The form of outside data in a log line: UTL_cut_text, then every control
// character written as "\x" and two lower-case hex digits a byte, so that none
// can drive the terminal that shows the log: the C0 controls (below 0x20) and
// 0x7f; the C1 controls, U+0080 to U+009F in UTF-8 and the bytes 0x80 to 0x9f
// that belong to no UTF-8 character; and the backslash itself, so that an
// escape in the log can never be the outside text's own characters.
std::string UTL_log_text(std::string_view text);
