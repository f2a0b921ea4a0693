// A rectangle in device pixels (y grows downward), as the display-list players map it.
#pragma once

#include <cstdint>

struct DeviceBox {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
