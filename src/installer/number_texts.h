// number_texts.h - the numbers the installer screens show: a float with fixed
// decimals in a right-aligned field and a size in kilobytes as megabytes or
// gigabytes (a typed number is read with str_to_int, foundation/str_to_int.h).
// The digits are made one by one from 32-bit integers. Main thread only
// (flt_to_str keeps its two halves in function-local statics).
#pragma once

#include <string>

// *out = value with `decimals` digits after the point (0: no point, truncated),
// the integer part at least total_digits - decimals wide (at most ten digits),
// leading zeros but the last shown as blanks; a non-zero sign_column puts a
// blank before a value that is not negative. Negative decimals: *out unchanged.
// The integer part is a 32-bit integer: a value beyond its range shows the
// nearest end of it (2147483647 or -2147483648, no decimals but zeros), a NaN
// shows as 0.
void flt_to_str(float value, std::string* out, int total_digits, int decimals, int sign_column);

// *out = the size as "<mb> Meg" below 1000 decimal megabytes, else "<gb> Gig", one decimal;
// from 2^31 Gig up (only a hostile manifest lists that much) "2147483647.0 Gig".
void set_size_str(float kilobytes, std::string* out);
