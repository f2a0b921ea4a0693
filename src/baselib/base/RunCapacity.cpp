// Memory and disk capacity of the running process, from sysconf, getrlimit and statvfs.
#include "base/RunCapacity.h"

#include <algorithm>
#include <limits>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace RunCapacity {

namespace {
// Asks the system again on each call and turns the answers into byte counts, with the largest
// uint64_t standing for no limit or a failed query, so such a source drops out of the minimum.
constexpr uint64_t unlimited = std::numeric_limits<uint64_t>::max();

uint64_t soft_limit(int resource) {
  struct rlimit limit;
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return unlimited;
  return static_cast<uint64_t>(limit.rlim_cur);
}
}  // namespace

uint64_t memory_bytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  // sysconf returns -1 on failure, which the unsigned cast would turn into a huge count.
  const uint64_t physical = pages > 0 && page_size > 0
                                ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size)
                                : unlimited;
  return std::min({physical, soft_limit(RLIMIT_AS), soft_limit(RLIMIT_DATA)});
}

uint64_t free_disk_bytes(const char* folder) {
  struct statvfs info;
  // An empty folder means the current directory.
  if (!folder || statvfs(*folder ? folder : ".", &info) != 0) return unlimited;
  // f_bavail counts f_frsize units: 1000 of 4096 bytes give 4096000.
  return static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
}

}  // namespace RunCapacity
