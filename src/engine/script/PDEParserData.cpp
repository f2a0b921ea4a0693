// Parse-state record services. The lexer is not built yet: readsymbol delivers the end of
// input, so a parse of this record alone sees an empty script.
#include "script/PDEParserData.h"

int PDEParserData::readsymbol(int position, int reclassify) {
  ParseValue& item = values[position];
  if (reclassify) return item.symbol;
  item.clear();
  item.symbol = 1;  // <eof>
  return item.symbol;
}
