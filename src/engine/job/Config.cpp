// The process's preferences record.
#include "job/Config.h"

Config& config() {
  static Config record;
  return record;
}
