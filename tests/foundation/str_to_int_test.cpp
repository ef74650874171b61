// A whole number read from text: signs, digit counts, and every other character refused.
#include "foundation/str_to_int.h"

#include <gtest/gtest.h>

namespace {

TEST(StrToInt, TypedWholeNumbers)
{
    struct int_case {
        const char* text;
        int value;
    };
    const int_case cases[] = {
        {"", -1},          {"+", -1},          {"-", -1},           {"-25", -25},       {"+25", 25},
        {"007", 7},        {"12a", -1},        {"1 2", -1},         {"999999999", 999999999},
        {"1000000000", -1}, {"0000000001", -1}, {"3128", 3128},     {"1-2", -1},        {"12+", -1},
        {"--5", -1},       {"-0", 0},          {" 80", -1},         {"8.0", -1},
    };
    for (const int_case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(str_to_int(c.text), c.value);
    }
}

} // namespace
