// The state of one script parse: the parser's value stack, the script lexer with its source
// files, the built-in names, the link to the problem record being filled, and the flags the
// driver and its error report read. Every semantic action reaches the problem through it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/BString.h"
#include "problem/IDRecord.h"
#include "script/PDESymTable.h"
#include "script/PDEToken.h"
#include "script/ParseValueStack.h"
#include "text/TextFileGroup.h"
#include "vector/UVector.h"

class Modifier;
class PDEData;
class PDEParser;
class symtab;

class PDEParserData {
public:
  // Binds the record to its problem (which holds the symbol scopes) and fills the built-in
  // names.
  explicit PDEParserData(PDEData* problem);
  ~PDEParserData();
  PDEParserData(const PDEParserData&) = delete;
  PDEParserData& operator=(const PDEParserData&) = delete;

  // Prepares a parse of the script at path (or of text, named path, when given): keyword
  // hashes, an empty source group holding only the script. False when it cannot be opened;
  // the source group is then empty.
  bool initialize(const char* path, const char* text = nullptr);

  // Reads the next token into value-stack item position and returns its terminal; with
  // reclassify set, re-classifies the name already held by an <identifier> item.
  int readsymbol(int position, int reclassify);
  // Reads the file name after #INCLUDE: parts joined by '+'; true when it is not empty.
  bool get_include_name(BString& name);
  // Makes text the next input (read before the rest); later texts are read first.
  void text_prelude(const char* text);

  // A record the lexer made for a name not yet declared leaves the lexer's keeping when an
  // action enters it into a symbol table.
  void adopt(IDRecord* record);

  // Parser core.
  BString scratch_text;
  BString base_folder;
  int16_t thread_index = 0;
  ParseValueStack values;
  PDEToken token;
  PDEParser* parser = nullptr;   // the parser bound to this record (not owned)
  PDEData* problem = nullptr;    // the problem being filled (not owned)
  Modifier* modifier = nullptr;  // expression-rewriting context of the problem (owned here)
  TextFileGroup sources;
  symtab* scopes = nullptr;      // the problem's symbol scopes
  uint8_t pushback_pending = 0;
  int32_t error_count = 0;       // syntax errors reported
  int32_t pushback_kind = 0;
  int32_t keyword_base = 0;      // the last symbol before the first keyword
  TextLoc pushback_location;
  UVector keyword_hashes;        // hash of each keyword, index = symbol - keyword_base
  PDESymTable builtins;
  uint32_t component_ops[4] = {0, 167, 168, 169};
  uint8_t require_end = 0;       // a script that ends without END is an error
  uint8_t has_boundaries = 0;

private:
  int convert(ParseValue& item, int kind);
  int classify_name(ParseValue& item);
  int character_terminal(ParseValue& item);
  void enter_include(const BString& name);
  void append_name_part(BString& name, bool dollar);
  FILE* echo_file() const;

  // The rewriting context `modifier` names: created and released with this record.
  std::unique_ptr<Modifier> owned_modifier_;
  // Records of names not yet declared, owned here until adopted.
  std::vector<std::unique_ptr<IDRecord>> unnamed_records_;
};
