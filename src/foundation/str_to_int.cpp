// str_to_int.cpp - a whole number read from text.
#include "foundation/str_to_int.h"

#include <cstddef>

namespace {

// Nine digits always fit a 32-bit int, so the value needs no overflow check.
constexpr std::size_t max_digits = 9;

} // namespace

int str_to_int(const std::string& text)
{
    if (text.empty()) return -1;
    for (char c : text)
        if (!(c >= '0' && c <= '9') && c != '+' && c != '-') return -1;
    std::size_t start = 0;
    int sign = 1;
    if (text[0] == '+' || text[0] == '-') {
        sign = text[0] == '-' ? -1 : 1;
        start = 1;
    }
    const std::size_t count = text.size() - start;
    if (count < 1 || count > max_digits) return -1;
    int value = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] == '+' || text[i] == '-') return -1; // a sign only leads
        value = value * 10 + (text[i] - '0');
    }
    return sign * value;
}
