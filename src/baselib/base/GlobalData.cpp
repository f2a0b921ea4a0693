// The process settings record: its construction (fixed numbers, identity and version texts,
// machine epsilon), the millisecond clock and the duration formats.
#include "base/GlobalData.h"

#include <cstdio>

#include <wx/time.h>

namespace {

// The moment the program was built: "hh:mm:ss" and "Mmm dd yyyy".
constexpr const char* build_time = __TIME__;
constexpr const char* build_date = __DATE__;

// Formats under or from one hour with the two patterns; the text is at most 79 characters.
int format_hours(char* buffer, size_t size, uint32_t ms, const char* short_form,
                 const char* long_form) {
  if (size > 80) size = 80;
  const unsigned total = ms / 1000;
  const unsigned sec = total % 60, minutes = total / 60;
  const int n = ms <= 3599999u
                    ? snprintf(buffer, size, short_form, minutes, sec)
                    : snprintf(buffer, size, long_form, minutes / 60, minutes % 60, sec);
  return n < static_cast<int>(size) ? n : static_cast<int>(size) - 1;
}

}  // namespace

GlobalData::GlobalData() {
  // The first power of two that no longer survives (b + 1) - 1 gives epsilon = 2b.
  for (int i = 20; i <= 64; ++i) {
    volatile double b = 1.0;
    for (int k = 0; k < i; ++k) b = b / 2;
    volatile double sum = b + 1.0;
    if (sum - 1.0 != b) {
      epsilon = 2 * b;
      break;
    }
  }
  version.assign_text("8.00");
  product_name.assign_text("Varnoke");
  tagline.assign_text("Finite element solutions of systems of partial differential equations");
  maker.assign_text("Varnoke is made and supported by its developers.");
  rights.assign_text("Copyright (c) the Varnoke developers. All rights reserved.");
  web_address.assign_text("varnoke.example");
  telephone.assign_text("");
  company.assign_text("The Varnoke developers");
  street.assign_text("");
  city.assign_text("");
  order_mail.assign_text("");
  script_ext.assign_text(".pde");
  dxf_ext.assign_text(".dxf");
  log_suffix.assign_text("_log.txt");
  pg5_ext.assign_text(".pg5");
  pg6_ext.assign_text(".pg6");
  pg7_ext.assign_text(".pg7");
  pg8_ext.assign_text(".pg8");
  name_version.concat(product_name.c_str(), " ", version.c_str());
  build_stamp.concat(" Linux64  ", build_time, "  ", build_date);
  version.append_text("/L64");
  version_copy.assign(version);
  version_stamp.concat("Version ", version.c_str(), "  ", build_time, " ", build_date);
  version_line.concat(product_name.c_str(), " ", version_stamp.c_str());
  help_file.assign_text("Varnoke8.chm");
}

GlobalData& global_data() {
  static GlobalData data;
  return data;
}

namespace {
// Built before main, so that no first use races another.
[[maybe_unused]] GlobalData& made_at_start = global_data();
}  // namespace

uint32_t GlobalData::clock_ms() { return static_cast<uint32_t>(wxGetLocalTimeMillis().GetValue()); }

uint32_t GlobalData::elapsed_ms(uint32_t mark) {
  const uint32_t now = clock_ms();
  return mark == 0 ? now : now - mark;
}

int GlobalData::format_time(char* buffer, size_t size, uint32_t ms) {
  return format_hours(buffer, size, ms, "%u:%02u", "%u:%02u:%02u");
}

int GlobalData::format_elapsed(char* buffer, size_t size, uint32_t ms) {
  return format_hours(buffer, size, ms, "%5u:%02u", "%2u:%02u:%02u");
}

int GlobalData::format_elapsed_ms(char* buffer, size_t size, uint32_t ms) {
  if (size > 80) size = 80;  // the text is at most 79 characters
  unsigned msec = ms % 1000, total = ms / 1000;
  unsigned sec = total % 60, minutes = total / 60;
  int n = ms <= 3599999u
              ? snprintf(buffer, size, "%u:%02u.%03u", minutes, sec, msec)
              : snprintf(buffer, size, "%u:%02u:%02u.%03u", minutes / 60, minutes % 60, sec, msec);
  return n < static_cast<int>(size) ? n : static_cast<int>(size) - 1;
}

void GlobalData::format_elapsed_ms(BString& text, uint32_t ms) {
  char buffer[80];
  format_elapsed_ms(buffer, sizeof buffer, ms);
  text.assign_text(buffer);
}
