// Process-wide clock services of the front end: the millisecond clock that times the
// program log and the elapsed-time text of its lines.
#pragma once

#include <cstddef>
#include <cstdint>

class BString;

namespace GlobalData {
// Current local wall-clock time in milliseconds, low 32 bits; differences are taken modulo 2^32.
uint32_t clock_ms();
// "%5d:%02d" (minutes, seconds) under one hour, "%2d:%02d:%02d" from one hour on; returns the
// length.
int format_elapsed(char* buffer, size_t size, uint32_t ms);
// "%d:%02d.%03d" under one hour, "%d:%02d:%02d.%03d" from one hour on; returns the length.
int format_elapsed_ms(char* buffer, size_t size, uint32_t ms);
// The same text assigned to a BString.
void format_elapsed_ms(BString& text, uint32_t ms);
}  // namespace GlobalData
