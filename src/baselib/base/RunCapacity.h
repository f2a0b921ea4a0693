// What a run can hold: the memory it may take (physical memory, or a lower address-space or
// data limit of the process) and the free space of the file system it writes to. Requests
// whose least possible size exceeds these are refused before their work starts.
#pragma once

#include <cstdint>

namespace RunCapacity {

// Bytes of memory the process may use: the smallest of the physical memory and the soft
// address-space and data-segment limits.
uint64_t memory_bytes();
// Bytes free for an unprivileged writer on the file system of folder; the largest value when
// it cannot be told.
uint64_t free_disk_bytes(const char* folder);
// A byte count as the messages show it, in MiB.
inline double mib(double bytes) { return bytes / 1048576.0; }

}  // namespace RunCapacity
