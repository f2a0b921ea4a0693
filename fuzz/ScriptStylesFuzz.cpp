// libFuzzer target: the editor's colouring pass over arbitrary bytes (deep comment nesting,
// open strings, zero bytes). Every byte gets one of the four styles, the pass ends, and
// nothing is read out of range (AddressSanitizer checks).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "shell/ScriptStyles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<char> styles;
  wxw::style_script(text, styles);
  if (styles.size() != size) std::abort();
  for (char s : styles)
    if (s != wxw::style_plain && s != wxw::style_string && s != wxw::style_keyword && s != wxw::style_comment)
      std::abort();
  return 0;
}
