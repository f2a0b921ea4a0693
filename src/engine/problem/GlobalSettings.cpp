// The process's one record of shared settings.
#include "problem/GlobalSettings.h"

GlobalSettings& global_settings() {
  static GlobalSettings settings;
  return settings;
}
