// The colouring pass: one tokenizer run over the whole text, keywords looked up in a hash set
// built once from the grammar's symbol names.
#include "shell/ScriptStyles.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "script/PDEGrammarTables.h"
#include "shell/EditToken.h"

namespace wxw {

namespace {

struct KeywordList {
  std::vector<std::string> storage;            // upper case
  std::unordered_set<std::string_view> names;  // views of storage
  size_t longest = 0;
  int count = 0;
};

const KeywordList& keywords() {
  static const KeywordList list = [] {
    KeywordList k;
    const int total = PDEGrammarTables_counts.last_symbol + 1;
    int first = 0;
    while (first < total && !std::isalpha(static_cast<unsigned char>(PDEGrammarTables_symbol_names[first][0])))
      ++first;
    // Nonterminal names in angle brackets follow the keywords; no word can equal them.
    for (int i = first; i < total; ++i) {
      std::string name(PDEGrammarTables_symbol_names[i], strnlen(PDEGrammarTables_symbol_names[i], 41));
      if (name.empty() || name[0] == '<') continue;
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      k.storage.push_back(name);
    }
    for (const std::string& name : k.storage) {
      k.names.insert(name);
      k.longest = std::max(k.longest, name.size());
    }
    k.count = static_cast<int>(k.names.size());
    return k;
  }();
  return list;
}

}  // namespace

// The word in upper case in a buffer on the stack: no allocation per word.
bool is_script_keyword(std::string_view word) {
  const KeywordList& k = keywords();
  if (word.empty() || word.size() > k.longest) return false;
  char upper[64];
  for (size_t i = 0; i < word.size(); ++i)
    upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[i])));
  return k.names.count(std::string_view(upper, word.size())) != 0;
}

int script_keyword_count() { return keywords().count; }

void style_script(std::string_view text, std::vector<char>& styles) {
  const int length = static_cast<int>(text.size());
  styles.assign(text.size(), style_plain);
  if (length == 0) return;
  EditToken token;
  token.set_syntax();
  token.set_range(text.data(), 0, length);
  while (token.position() < length) {
    const int kind = token.next();
    const int start = token.token_start();
    const int end = std::min(token.token_end(), length - 1);
    char style = style_plain;
    if (kind == BToken::word && is_script_keyword(std::string_view(token.token_text().c_str(),
                                                                    token.token_text().length())))
      style = style_keyword;
    else if (kind == BToken::quoted)
      style = style_string;
    else if (kind == BToken::comment)
      style = style_comment;
    if (style != style_plain && start >= 0 && end >= start)
      std::fill(styles.begin() + start, styles.begin() + end + 1, style);
    token.clear_error();
  }
}

}  // namespace wxw
