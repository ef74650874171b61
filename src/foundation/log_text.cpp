// log_text.cpp - outside text cut and escaped for alerts and the log.
#include "foundation/log_text.h"

namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }
bool is_c0_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

// The length of the well-formed UTF-8 character that starts text[at] (2 to
// 4 bytes: no overlong form, no surrogate, nothing past U+10FFFF), else 0.
std::size_t utf8_length(std::string_view text, std::size_t at)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf; // the second byte's range
    if (lead >= 0xc2 && lead <= 0xdf) length = 2;
    else if (lead >= 0xe0 && lead <= 0xef) length = 3;
    else if (lead >= 0xf0 && lead <= 0xf4) length = 4;
    else return 0;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
    if (text.size() - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[at + i]);
        if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xbf)) return 0;
    }
    return length;
}

void append_escaped(std::string& out, std::string_view bytes)
{
    static const char hex[] = "0123456789abcdef";
    for (const char ch : bytes) {
        const unsigned char c = static_cast<unsigned char>(ch);
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 0x0f];
    }
}

} // namespace

std::string UTL_cut_text(std::string_view text)
{
    if (text.size() <= text_keep_bytes) return std::string(text);
    std::size_t keep = text_keep_bytes - text_cut_mark.size();
    // Never half a character: the cut text stays valid where the whole was.
    // A character has at most three bytes after its first; stray ones beyond
    // those are no character to keep whole.
    for (int stepped = 0; stepped < 3 && keep > 0 && is_continuation(text[keep]); ++stepped) --keep;
    std::string cut(text.substr(0, keep));
    cut += text_cut_mark;
    return cut;
}

std::string UTL_log_text(std::string_view text)
{
    const std::string cut = UTL_cut_text(text);
    const std::string_view t = cut;
    std::string out;
    out.reserve(t.size());
    for (std::size_t at = 0; at < t.size();) {
        const unsigned char c = static_cast<unsigned char>(t[at]);
        std::size_t length = c < 0x80 ? 1 : utf8_length(t, at);
        bool escaped = false;
        if (length == 1) escaped = is_c0_control(c) || c == '\\';
        else if (length == 2) escaped = c == 0xc2 && static_cast<unsigned char>(t[at + 1]) <= 0x9f; // U+0080..U+009F
        else if (length == 0) { // a byte of no character: a C1 control where a terminal reads bytes
            length = 1;
            escaped = c <= 0x9f;
        }
        if (escaped) append_escaped(out, t.substr(at, length));
        else out.append(t.substr(at, length));
        at += length;
    }
    return out;
}
