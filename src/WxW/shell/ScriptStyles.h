// Syntax colouring of a script text: keywords of the script grammar (any letter case), quoted
// strings, comments and everything else, one style byte per byte of the text. No windows:
// the editor applies the bytes to its control.
#pragma once

#include <string_view>
#include <vector>

namespace wxw {

enum ScriptStyle : char {
  style_plain = 0,
  style_string = 1,
  style_keyword = 3,
  style_comment = 4,
};

// True when word equals a keyword of the script grammar, ignoring ASCII case.
bool is_script_keyword(std::string_view word);
// The number of names a word can equal: the grammar's names from its first one that starts
// with a letter, less the nonterminals in angle brackets.
int script_keyword_count();

// styles gets text.size() bytes: the style of each byte. A string or comment that is never
// closed runs to the end of the text (a string ends at a line end, which it includes).
void style_script(std::string_view text, std::vector<char>& styles);

}  // namespace wxw
