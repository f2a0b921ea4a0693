// The colouring pass: one run of the editor's tokenizer over the whole text, keywords looked
// up in an open-addressing table built once from the grammar's symbol names.
#include "shell/ScriptStyles.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "script/PDEGrammarTables.h"
#include "shell/EditToken.h"

namespace wxw {

namespace {

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// FNV-1a over the bytes of a name.
constexpr uint32_t hash_start = 2166136261u;
uint32_t hash_step(uint32_t h, char c) { return (h ^ static_cast<unsigned char>(c)) * 16777619u; }

// The grammar's symbol names are read up to this length.
constexpr size_t name_limit = 41;

// Keyword names in upper case, found by a hash of their bytes in a table of slots at most a
// quarter full, so that a probe sequence stays short.
class KeywordTable {
public:
  KeywordTable() {
    const int total = PDEGrammarTables_counts.last_symbol + 1;
    size_t slots = 16;
    while (slots < 4 * static_cast<size_t>(total)) slots *= 2;
    slots_.assign(slots, 0);
    mask_ = slots - 1;
    int first = 0;
    while (first < total && !std::isalpha(static_cast<unsigned char>(PDEGrammarTables_symbol_names[first][0])))
      ++first;
    // Nonterminal names in angle brackets follow the keywords; no word can equal them.
    for (int i = first; i < total; ++i) {
      std::string name(PDEGrammarTables_symbol_names[i], strnlen(PDEGrammarTables_symbol_names[i], name_limit));
      if (name.empty() || name[0] == '<') continue;
      for (char& c : name) c = ascii_upper(c);
      if (!contains(name)) insert(std::move(name));
    }
  }

  int count() const { return static_cast<int>(names_.size()); }

  // True when the word equals a name of the table, ignoring ASCII case: the word is put in
  // upper case in a buffer on the stack while its hash is taken, no allocation per word.
  bool contains(std::string_view word) const {
    const size_t n = word.size();
    if (n == 0 || n > longest_) return false;
    char upper[name_limit];
    uint32_t h = hash_start;
    for (size_t i = 0; i < n; ++i) {
      upper[i] = ascii_upper(word[i]);
      h = hash_step(h, upper[i]);
    }
    for (size_t slot = h & mask_;; slot = (slot + 1) & mask_) {
      const int entry = slots_[slot];
      if (entry == 0) return false;
      const std::string& name = names_[static_cast<size_t>(entry - 1)];
      if (name.size() == n && std::equal(upper, upper + n, name.data())) return true;
    }
  }

private:
  void insert(std::string name) {
    uint32_t h = hash_start;
    for (char c : name) h = hash_step(h, c);
    size_t slot = h & mask_;
    while (slots_[slot] != 0) slot = (slot + 1) & mask_;
    longest_ = std::max(longest_, name.size());
    names_.push_back(std::move(name));
    slots_[slot] = static_cast<int>(names_.size());
  }

  std::vector<std::string> names_;
  std::vector<int> slots_;  // index + 1 into names_, 0 for an empty slot
  size_t mask_ = 0;
  size_t longest_ = 0;
};

const KeywordTable& keywords() {
  static const KeywordTable table;
  return table;
}

}  // namespace

bool is_script_keyword(std::string_view word) { return keywords().contains(word); }

int script_keyword_count() { return keywords().count(); }

void style_script(std::string_view text, std::vector<char>& styles) {
  styles.assign(text.size(), style_plain);
  const KeywordTable& keyword_table = keywords();
  EditToken scanner(text);
  EditToken::Token token;
  while (scanner.next(token)) {
    char style = style_plain;
    const size_t length = static_cast<size_t>(token.last - token.start + 1);
    if (token.kind == EditToken::word) {
      if (keyword_table.contains(text.substr(static_cast<size_t>(token.start), length))) style = style_keyword;
    } else if (token.kind == EditToken::quoted) {
      style = style_string;
    } else if (token.kind == EditToken::comment) {
      style = style_comment;
    }
    if (style != style_plain) std::memset(styles.data() + token.start, style, length);
  }
}

}  // namespace wxw
