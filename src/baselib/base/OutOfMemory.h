// The message of a run that ran out of memory: the job thread and the service workers turn a
// failed allocation (std::bad_alloc) into a run error with this text.
#pragma once

inline constexpr const char* out_of_memory_text =
    "Out of memory: the run needs more memory than the system can give it.";
