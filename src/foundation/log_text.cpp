// log_text.cpp - outside text cut and escaped for alerts and the log.
#include "foundation/log_text.h"

namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }
bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

} // namespace

std::string UTL_cut_text(std::string_view text)
{
    if (text.size() <= text_keep_bytes) return std::string(text);
    std::size_t keep = text_keep_bytes - text_cut_mark.size();
    // Never half a character: the cut text stays valid where the whole was.
    while (keep > 0 && is_continuation(text[keep])) --keep;
    std::string cut(text.substr(0, keep));
    cut += text_cut_mark;
    return cut;
}

std::string UTL_log_text(std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    const std::string cut = UTL_cut_text(text);
    std::string out;
    out.reserve(cut.size());
    for (const char ch : cut) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (!is_control(c)) {
            out += ch;
            continue;
        }
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 0x0f];
    }
    return out;
}
