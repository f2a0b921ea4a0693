// The record of front-end requests that the programs' panels will serve: until the desktop
// shell builds them, the recording fakes of the job tab and the plot panel keep each call as
// a line ("editmode 8", "displayall") that tests read.
#pragma once

#include <string>
#include <vector>

// Appends one call line (any thread).
void record_front_end_call(std::string line);
// The recorded calls, oldest first, and their reset.
std::vector<std::string> front_end_calls();
void clear_front_end_calls();
