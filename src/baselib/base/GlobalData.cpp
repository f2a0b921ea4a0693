// Millisecond clock and elapsed-time text of the program log.
#include "base/GlobalData.h"

#include "base/BString.h"

#include <cstdio>

#include <wx/time.h>

namespace GlobalData {

uint32_t clock_ms() { return static_cast<uint32_t>(wxGetLocalTimeMillis().GetValue()); }

int format_elapsed(char* buffer, size_t size, uint32_t ms) {
  if (size > 80) size = 80;
  unsigned total = ms / 1000;
  unsigned sec = total % 60, minutes = total / 60;
  int n = ms <= 3599999u
              ? snprintf(buffer, size, "%5u:%02u", minutes, sec)
              : snprintf(buffer, size, "%2u:%02u:%02u", minutes / 60, minutes % 60, sec);
  return n < static_cast<int>(size) ? n : static_cast<int>(size) - 1;
}

int format_elapsed_ms(char* buffer, size_t size, uint32_t ms) {
  if (size > 80) size = 80;  // the text is at most 79 characters
  unsigned msec = ms % 1000, total = ms / 1000;
  unsigned sec = total % 60, minutes = total / 60;
  int n = ms <= 3599999u
              ? snprintf(buffer, size, "%u:%02u.%03u", minutes, sec, msec)
              : snprintf(buffer, size, "%u:%02u:%02u.%03u", minutes / 60, minutes % 60, sec, msec);
  return n < static_cast<int>(size) ? n : static_cast<int>(size) - 1;
}

void format_elapsed_ms(BString& text, uint32_t ms) {
  char buffer[80];
  format_elapsed_ms(buffer, sizeof buffer, ms);
  text.assign_text(buffer);
}

}  // namespace GlobalData
