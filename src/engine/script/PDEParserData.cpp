// The parse-state record and the script lexer: raw tokens of the tokenizer become grammar
// terminals; names are classified as keywords, built-ins or the script's own names;
// #INCLUDE enters included files; lexical errors are raised at their token.
#include "script/PDEParserData.h"

#include "domain/DomainRecords.h"

#include "symbolic/Metric.h"

#include "problem/FitList.h"
#include "problem/GlobalSettings.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "job/JobFrontEnd.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "script/PDEGrammarTables.h"
#include "script/PDEParser.h"
#include "script/TableParserData.h"
#include "symbolic/Formulas.h"
#include "symbolic/Modifier.h"
#include "text/BStringVector.h"
#include "text/TextFile.h"
#include "text/symtab.h"

namespace {

// Terminals the lexer delivers besides keywords; keep in step with PDEGrammar.txt.
enum : int {
  t_empty = 0, t_eof = 1, t_identifier = 2, t_integer = 3, t_character = 4, t_string = 5,
  t_float = 6, t_sharp = 8, t_func_ident = 40, t_ufunc_ident = 41, t_point_ident = 42,
  t_string_ident = 43,
};

// Texts of the lexical errors by tokenizer error code.
constexpr const char unterminated_string_text[] = "Un-terminated String";
constexpr const char unterminated_comment_text[] = "Un-terminated Comment";
constexpr const char integer_overflow_text[] = "Integer Overflow (>9 digits)";
constexpr const char illegal_character_text[] = "Illegal Character";
constexpr const char missing_include_text[] = "Missing Include File\n";
constexpr const char unknown_identifier_text[] = "Unknown Identifier";
constexpr const char string_identifier_text[] = "String Identifier Required";

const char* lexical_error_text(int code) {
  switch (code) {
    case BToken::unterminated_string: return unterminated_string_text;
    case BToken::unterminated_comment: return unterminated_comment_text;
    case BToken::too_many_digits: return integer_overflow_text;
    default: return illegal_character_text;
  }
}

// Single characters and the two-character operators they may begin: (first, second, terminal);
// second 0 is the one-character form, tried after the two-character ones.
struct CharTerminal {
  char first, second;
  int terminal;
};
constexpr CharTerminal char_terminals[] = {
    {'$', 0, 9},    {'%', 0, 10},   {'&', 0, 11},   {'(', 0, 12},   {')', 0, 13},
    {'+', 0, 15},   {',', 0, 16},   {'-', 0, 17},   {'.', 0, 18},   {':', 0, 20},
    {';', 0, 21},   {'=', 0, 23},   {'@', 0, 26},   {'[', 0, 27},   {']', 0, 29},
    {'^', 0, 30},   {'|', 0, 31},   {'~', 0, 32},   {'*', '*', 38}, {'*', '+', 37},
    {'*', 0, 14},   {'/', '=', 34}, {'/', '/', 39}, {'/', 0, 19},   {'<', '=', 35},
    {'<', '>', 34}, {'<', 0, 22},   {'>', '=', 36}, {'>', 0, 24},   {'#', 0, t_sharp},
};

const char* symbol_name(int code) { return PDEGrammarTables_symbol_names[code]; }

}  // namespace

PDEParserData::PDEParserData(PDEData* problem_record) : problem(problem_record) {
  thread_index = current_thread_index(-1);
  if (problem) scopes = &problem->scopes;
  // No region and no layer.
  owned_modifier_ = std::make_unique<Modifier>(problem);
  modifier = owned_modifier_.get();
  builtins.add_builtins();
  builtins.add_pi();
  global_settings().PARSERDATA = 0;
}

PDEParserData::~PDEParserData() { release_boundary_state(); }

FILE* PDEParserData::echo_file() const { return find_thread_record(-1)->log_file; }

bool PDEParserData::initialize(const char* path, const char* text) {
  thread_index = current_thread_index(-1);
  text_sources_.clear();
  unfinished_source.resize(0);
  // A parse fills a domain, BC groups and materials of its own.
  release_boundary_state();
  // The plot statements of an earlier parse are the problem's; none is current now.
  plot_time_kind = 0;
  plot = nullptr;
  plot_base = nullptr;
  plot_times = 0;
  plot_expressions.release(true);
  plot_labels.release();
  vs_count = 0;
  path_name.resize(0);
  unkept_plot.reset();
  // The symbols before the first keyword: the leading names that are not words.
  keyword_base = 0;
  for (int s = 1; s <= PDEGrammarTables_counts.last_terminal; ++s) {
    char c = symbol_name(s)[0];
    if (c >= 'A' && c <= 'Z') break;
    keyword_base = s;
  }
  int keywords = PDEGrammarTables_counts.last_terminal - keyword_base;
  if (keyword_hashes.length != keywords) keyword_hashes.resize(keywords, keywords);
  for (int k = 1; k <= keywords; ++k)
    keyword_hashes[k] = BString(symbol_name(keyword_base + k)).hash();
  pushback_pending = 0;
  repeat_reread = 0;
  sum_count = 0;
  tabulation = nullptr;  // a tabulation never outlives its statement
  tabulating = 0;
  table_data.reset();
  if (problem) problem->table_files.clear();
  if (problem) problem->sum_names.release();
  unnamed_records_.clear();
  sources.destruct();
  bool ok;
  if (text) {
    BStringVector lines;
    const char* p = text;
    for (;;) {
      const char* end = strchr(p, '\n');
      std::string line(p, end ? end - p : strlen(p));
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!end && line.empty()) break;
      lines.push_text(line.c_str());
      if (!end) break;
      p = end + 1;
    }
    ok = sources.nest_file(path, &lines);
  } else {
    ok = sources.nest_file(path);
  }
  if (!ok) {
    sources.destruct();
    token.set_source(nullptr, nullptr);
    return false;
  }
  sources.reset(echo_file());
  token.set_source(sources.current(), echo_file());
  return true;
}

void PDEParserData::adopt(IDRecord* record) {
  // The record adopted is nearly always the newest one held: searching from the newest keeps
  // a long script's declarations linear while older records are never adopted.
  for (auto held = unnamed_records_.rbegin(); held != unnamed_records_.rend(); ++held)
    if (held->get() == record) {
      held->release();
      *held = std::move(unnamed_records_.back());
      unnamed_records_.pop_back();
      return;
    }
}

IDRecord* PDEParserData::recent_unnamed(IDRecord* record) const {
  constexpr size_t recent = 4;
  const size_t n = unnamed_records_.size();
  for (size_t k = n; record && k > 0 && k + recent > n; --k)
    if (unnamed_records_[k - 1].get() == record) return record;
  return nullptr;
}

void PDEParserData::text_prelude(const char* text) {
  TextFile* file = token.location.file;
  if (!file || !text) return;
  for (size_t n = strlen(text); n > 0; --n) file->unget(static_cast<unsigned char>(text[n - 1]));
}

void PDEParserData::text_source(const char* name, const char* text) {
  if (!token.location.file || !name || !text) return;
  BStringVector lines;
  lines.push_text(text);
  if (!sources.nest_file(name, &lines)) return;
  text_sources_.push_back(sources.current());
  sources.current()->rewind();
  token.set_source(sources.current(), echo_file());
}

int PDEParserData::readsymbol(int position, int reclassify) {
  ParseValue& item = values[position];
  if (reclassify) {
    item.symbol = t_identifier;
    // A record the item lost with a closed scope: its text still holds the name.
    if (item.record) item.text.assign(item.record->name);
    else if (item.text.length() == 0) return item.symbol;
    return item.symbol = classify_name(item, true);
  }
  for (;;) {
    int kind;
    if (pushback_pending) {
      pushback_pending = 0;
      kind = pushback_kind;
      item.location = pushback_location;
    } else {
      item.clear();
      kind = token.next();
      item.location = token.location;
      if (int code = token.error_state()) {
        token.clear_error();
        Parse_Error(item.location, lexical_error_text(code));
      }
    }
    int terminal = convert(item, kind);
    if (terminal >= 0) return item.symbol = terminal;
  }
}

// The terminal of a raw token, -1 to read on (a comment, the end of an included file, an
// #INCLUDE line).
int PDEParserData::convert(ParseValue& item, int kind) {
  switch (kind) {
    case BToken::end_of_input:
      if (TextFile* ended = sources.current(); ended && sources.depth() > 1 &&
          std::find(text_sources_.begin(), text_sources_.end(), ended) != text_sources_.end())
        unfinished_source.assign(ended->name());
      if (sources.depth() > 1 && sources.pop_file()) {
        token.set_source(sources.current(), echo_file());
        return -1;
      }
      return t_eof;
    case BToken::word:
      item.text.assign(token.token_text());
      item.text.to_upper();
      return classify_name(item);
    case BToken::integer:
      if (token.int_value() < 2147483648LL) {
        item.integer = static_cast<int32_t>(token.int_value());
        return t_integer;
      }
      item.real = static_cast<double>(token.int_value());
      return t_float;
    case BToken::real:
      item.real = token.real_value();
      return t_float;
    case BToken::quoted:
      item.text.assign(token.string_text());
      return t_string;
    case BToken::comment:
      return -1;
    default:
      return character_terminal(item);
  }
}

int PDEParserData::classify_name(ParseValue& item, bool reread) {
  const BString& name = item.text;
  uint32_t hash = name.hash();
  for (int k = 1; k <= keyword_hashes.length; ++k)
    if (keyword_hashes[k] == hash && name.compare_text(symbol_name(keyword_base + k)) == 0)
      return keyword_base + k;
  auto is_call = [](int kind) { return kind >= FunctionId && kind <= DifferentialFuncId; };
  if (auto* record = static_cast<IDRecord*>(builtins.find(name, hash))) {
    item.record = record;
    return is_call(record->kind) ? t_func_ident : t_identifier;
  }
  if (scopes)
    if (auto* record = static_cast<IDRecord*>(scopes->find(name, hash))) {
      item.record = record;
      if (is_call(record->kind)) return t_func_ident;
      if (record->kind == FunctionParameterId) return t_ufunc_ident;
      if (record->kind == ParameterId && record->tree) {
        if (record->tree->valclass == Tree::Point) return t_point_ident;
        if (record->tree->valclass == Tree::String) return t_string_ident;
      }
      return t_identifier;
    }
  // A lookahead read again after a reduction still names the undeclared record it was given:
  // it keeps that record rather than leaving it behind for every re-read.
  if (IDRecord* held = reread ? recent_unnamed(item.record) : nullptr;
      held && held->kind == Nullid && held->name.compare_text(name.c_str()) == 0)
    return t_identifier;
  auto record = std::make_unique<IDRecord>(name, hash);
  record->tree = Tree::make(static_cast<int>(treeop::realzero), item.location);
  item.record = record.get();
  unnamed_records_.push_back(std::move(record));
  return t_identifier;
}

int PDEParserData::character_terminal(ParseValue& item) {
  int c = token.current_char();
  if (c == '#') {
    int kind = token.next();
    if (int code = token.error_state()) {
      token.clear_error();
      Parse_Error(token.location, lexical_error_text(code));
    }
    if (kind != BToken::word) {
      pushback_pending = 1;
      pushback_kind = kind;
      pushback_location = token.location;
      return t_sharp;
    }
    BString word(token.token_text());
    word.to_upper();
    if (word.compare_text("INCLUDE") != 0) return t_character;
    BString name;
    if (!get_include_name(name)) return t_empty;
    enter_include(name);
    return -1;
  }
  for (const CharTerminal& ct : char_terminals) {
    if (ct.first != c) continue;
    if (ct.second == 0) return ct.terminal;
    TextFile* file = token.location.file;
    int next = file ? file->read_char() : 0;
    if (next == ct.second) {
      ++item.location.end_column;
      ++token.location.end_column;
      return ct.terminal;
    }
    if (file && next != 0) file->unget(next);
  }
  item.character = static_cast<uint8_t>(c);
  return t_character;
}

bool PDEParserData::get_include_name(BString& name) {
  name.release();
  for (;;) {
    int kind = token.next();
    if (int code = token.error_state()) {
      token.clear_error();
      Parse_Error(token.location, lexical_error_text(code));
    }
    if (kind == BToken::quoted) {
      name.append(token.string_text());
    } else if (kind == BToken::word) {
      append_name_part(name, false);
    } else if (kind == BToken::single_char && token.current_char() == '$') {
      if (token.next() == BToken::word) {
        BString word(token.token_text());
        word.to_upper();
        if (word.compare_text("STAGE") == 0) {
          BString number;
          number.set_int(problem ? problem->stage : 0);
          name.append(number);
        } else {
          append_name_part(name, true);
        }
      }
    } else {
      break;
    }
    // Blanks may stand before a '+'; the character after the last part is put back.
    TextFile* file = token.location.file;
    if (!file) break;
    int c;
    do c = file->read_char();
    while (c == ' ' || c == '\t');
    if (c == '+') continue;
    if (c != 0) file->unget(c);
    break;
  }
  return name.length() > 0;
}

// A named part of an include name: a string definition's text, or after '$' the value of a
// definition as a decimal integer (a staged definition makes include names stage-dependent).
void PDEParserData::append_name_part(BString& name, bool dollar) {
  BString word(token.token_text());
  word.to_upper();
  auto* record = scopes ? static_cast<IDRecord*>(scopes->find(word, word.hash())) : nullptr;
  if (!dollar) {
    if (!record) Parse_Error(token.location, unknown_identifier_text);
    if (record->kind != ParameterId || !record->tree || record->tree->valclass != Tree::String)
      Parse_Error(token.location, string_identifier_text);
    if (record->tree->refname) name.append(*record->tree->refname);
    return;
  }
  if (!record || (record->kind != ParameterId && record->kind != StagedParameterId)) return;
  if (record->kind == StagedParameterId && problem) problem->stage_dependent_includes = 1;
  BString number;
  number.set_int(static_cast<int>(constize(Tree::copy_tree(record->tree), token.location, false)));
  name.append(number);
}

void PDEParserData::enter_include(const BString& name) {
  TextLoc at = token.location;  // the last token of the name
  auto nest = [&](const BString& path) {
    // A file open in an editor is read as edited.
    PageStack::check_save(path.c_str());
    try {
      return sources.nest_file(path.c_str());
    } catch (const RTException& e) {
      // An include of a file being read, or one beyond the group's limits.
      Parse_Error(at, e.message() ? e.message() : "");
    }
  };
  BString path;
  if (problem) path.assign(problem->script_folder);
  path.append(name);
  if (!nest(path) && !nest(name)) Parse_Error(at, missing_include_text, name.c_str());
  token.set_source(sources.current(), echo_file());
}
