// GLib's log output (plain and structured messages) replaced by one that writes warnings,
// criticals and errors to the program log; debug and information messages keep GLib's own
// handling (silent unless asked for).
#include "shell/GtkLog.h"

#include <cstring>

#include <glib.h>

#include "base/Platform.h"

namespace wxw {

namespace {

constexpr int quiet_levels = G_LOG_LEVEL_DEBUG | G_LOG_LEVEL_INFO | G_LOG_LEVEL_MESSAGE;

void handler(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
  if (level & quiet_levels) {
    g_log_default_handler(domain, level, message, nullptr);
    return;
  }
  Platform::glogfunc(domain, static_cast<int>(level), message);
}

// Structured messages (GTK's own warnings are sent this way).
GLogWriterOutput writer(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
  if (level & quiet_levels) return g_log_writer_default(level, fields, count, data);
  const char* domain = nullptr;
  const char* message = nullptr;
  for (gsize i = 0; i < count; ++i) {
    if (fields[i].length >= 0) continue;  // only text fields, ended by a null
    if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0) domain = static_cast<const char*>(fields[i].value);
    if (std::strcmp(fields[i].key, "MESSAGE") == 0) message = static_cast<const char*>(fields[i].value);
  }
  Platform::glogfunc(domain, static_cast<int>(level), message);
  return G_LOG_WRITER_HANDLED;
}

}  // namespace

void route_gtk_logs() {
  static bool routed = false;
  if (routed) return;
  routed = true;
  g_log_set_default_handler(handler, nullptr);
  g_log_set_writer_func(writer, nullptr, nullptr);
}

}  // namespace wxw
