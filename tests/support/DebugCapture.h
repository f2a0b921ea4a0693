// Test helper: captures what the calling thread writes to its debug file.
#pragma once

#include "support/ThreadFileCapture.h"

using DebugCapture = ThreadFileCapture<&ThreadRecord::debug_file>;
