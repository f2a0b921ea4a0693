// Routes the toolkit's GLib log messages (warnings, criticals, errors) to the program log.
#pragma once

namespace wxw {

// Installs the GLib log handler; the signal set-up calls it (platform::set_log_router).
void route_gtk_logs();

}  // namespace wxw
