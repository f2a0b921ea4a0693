// Test helper: the engine tests' hand-over of finished drawings calls the observer set here
// after each swap (the page's display lists then hold the picture), so a test can record
// every picture a job thread hands to its pane while it works.
#pragma once

#include <functional>

class Drawing;

// Empty by default; the test that sets it clears it again.
std::function<void(Drawing&)>& swap_observer();
