// The side panel's report forms: each formats its value into a local buffer (so writers on
// several threads never share one) and ends in the program's SidePanel::set_line.
#include <cinttypes>
#include <cstdio>

#include "base/BString.h"
#include "problem/FrontEnd.h"

namespace SidePanel {

namespace {
// Turns text, integers, integer pairs and reals into one text line and passes it to set_line,
// whose result each form returns. The forms without a label forward a null one to their labelled
// counterpart or to real_line. The buffers are locals, so the text pointer given to set_line is
// valid only until the form returns.
constexpr int real_digits = 7;

int real_line(void* panel, int n, const char* label, double value, bool held) {
  BString text;
  format_significant(text, real_digits, true, false, value);
  return set_line(panel, n, label, text.c_str(), held);
}
}  // namespace

int report(void* panel, int n, const char* label, const char* text, bool held) {
  return set_line(panel, n, label, text, held);
}

int report(void* panel, int n, const char* label, int value, bool held) {
  // The longest int, -2147483648, needs 12 bytes with its terminator.
  char text[24];
  snprintf(text, sizeof text, "%d", value);
  return set_line(panel, n, label, text, held);
}

int report(void* panel, int n, int value, bool held) { return report(panel, n, nullptr, value, held); }

int report(void* panel, int n, int64_t value, bool held) { return report(panel, n, nullptr, value, held); }

int report(void* panel, int n, const char* label, int64_t value, bool held) {
  // The longest 64-bit value takes 20 characters and a terminator; PRId64 supplies the matching
  // format on each platform.
  char text[32];
  snprintf(text, sizeof text, "%" PRId64, value);
  return set_line(panel, n, label, text, held);
}

int report(void* panel, int n, const char* label, int a, int b, bool held) {
  // Two longest ints, the comma and the terminator need 24 bytes.
  char text[48];
  snprintf(text, sizeof text, "%d,%d", a, b);
  return set_line(panel, n, label, text, held);
}

int report(void* panel, int n, int a, int b, bool held) { return report(panel, n, nullptr, a, b, held); }

int report(void* panel, int n, const char* label, double value, bool held) {
  return real_line(panel, n, label, value, held);
}

int report(void* panel, int n, double value, bool held) { return real_line(panel, n, nullptr, value, held); }

}  // namespace SidePanel
