// Transfer data read from a transfer file, as far as the classifier reads it: per transfer
// item and element, whether the element's values vary over the domain.
#pragma once

#include <set>
#include <utility>

class Transfer {
public:
  // Marks element of item as varying.
  void set_varies(int item, int element) { varies_.insert({item, element}); }
  bool varies(int item, int element) const { return varies_.count({item, element}) > 0; }

private:
  std::set<std::pair<int, int>> varies_;
};
