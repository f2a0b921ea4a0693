// GLib's default log handler replaced by one that writes to the program log.
#include "shell/GtkLog.h"

#include <glib.h>

#include "base/Platform.h"

namespace wxw {

namespace {

void handler(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
  // Debug and information messages stay with GLib's own handler (silent by default).
  if (level & (G_LOG_LEVEL_DEBUG | G_LOG_LEVEL_INFO)) {
    g_log_default_handler(domain, level, message, nullptr);
    return;
  }
  Platform::glogfunc(domain, static_cast<int>(level), message);
}

}  // namespace

void route_gtk_logs() { g_log_set_default_handler(handler, nullptr); }

}  // namespace wxw
