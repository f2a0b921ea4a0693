// The REPEAT loops of a script, which the analysis record keeps for the listings. Empty until
// the parser records its loops here; released with the analysis record.
#pragma once

class RepeatList {
public:
  int count = 0;
  void release() { count = 0; }
};
