// Character classes of the script language and the source-file hooks of its tokenizer.
#include "script/PDEToken.h"

#include "text/TextFile.h"

PDEToken::PDEToken() {
  // Letters begin and continue names, digits and '_' continue them, digits begin numbers.
  set_letters_digits();
  set_spaces();
  set_quote('\'');
  set_quote('"');
  set_comment("{}");
  set_comment("/**/");
  set_line_comment("!");
  set_decimal_point();
}

void PDEToken::set_source(TextFile* file, FILE* echo) {
  location.clear();
  location.file = file;
  if (file) file->set_echo(echo);
}

int PDEToken::read_char() { return location.file ? location.file->read_char() : 0; }

void PDEToken::unread_char(int c) {
  if (location.file) location.file->unget(c);
}
