// str_to_int.h - a whole number read from text: a number the user typed, the
// number field of a menu file. Any thread (no state).
#pragma once

#include <string>

// The value of a signed decimal text of 1 to 9 digits ('+' or '-' only as its
// first character), or -1 for any other text: empty, a lone sign, ten digits
// or more, or any character but digits and signs. A valid "-1" and an invalid
// text give the same result.
int str_to_int(const std::string& text);
