// The state of one script parse: the parser's value stack, the link to the parser and the
// flags the driver and its error report read. Every semantic action reaches the parse
// through this record.
#pragma once

#include <cstdint>
#include <cstdio>

#include "script/ParseValueStack.h"

class PDEParser;

class PDEParserData {
public:
  PDEParserData() = default;
  PDEParserData(const PDEParserData&) = delete;
  PDEParserData& operator=(const PDEParserData&) = delete;

  // Reads the next token into value-stack item position and returns its terminal; with
  // reclassify set, re-classifies the name already held by an <identifier> item.
  int readsymbol(int position, int reclassify);

  ParseValueStack values;
  PDEParser* parser = nullptr;  // the parser bound to this record (not owned)
  int32_t error_count = 0;      // syntax errors reported
  uint8_t require_end = 0;      // a script that ends without END is an error
  // Stand-in for the job thread's log file until the job record exists: the syntax-error
  // report writes its state line here (null writes nothing).
  FILE* job_log = nullptr;
};
