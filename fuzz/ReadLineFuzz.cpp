// libFuzzer target: BFile::read_line and the typed reads over arbitrary bytes. The same bytes
// are read from memory and from a file through a tiny buffer; both must give the same lines,
// and positions must stay inside the file. The file is also loaded as a TextFile window.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/BFile.h"
#include "base/ProgramLog.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "text/TextFile.h"
#include "QuietLog.h"
#include "ScratchFile.h"

namespace {

const ScratchFile& scratch() {
  static const ScratchFile file("readline-fuzz", "");
  return file;
}

std::vector<std::string> lines_of(BFile& f, int64_t size, bool check_tell) {
  std::vector<std::string> out;
  BString line;
  int64_t last = 0;
  for (size_t n = 0;; ++n) {
    if (n > static_cast<size_t>(size) + 2) abort();  // more lines than bytes: no progress
    bool was_end = f.at_end();
    f.read_line(line);
    if (line.length() > size) abort();
    out.emplace_back(line.c_str(), line.length());
    if (check_tell) {
      int64_t at = f.tell();
      if (at < last || at > size) abort();
      last = at;
    }
    if (was_end) break;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int buffer = 1 + data[0] % 64;
  const int window = TextFile::min_window + data[0] % 10;
  const char escape = data[1] % 4 == 0 ? static_cast<char>(data[1] >> 2) : 0;
  data += 2;
  size -= 2;
  try {
    BFile memory;
    memory.open_memory(data, static_cast<int>(size));
    memory.set_escape(escape);
    std::vector<std::string> expected = lines_of(memory, size, false);

    scratch().write(data, size);
    BFile file;
    if (!file.open(buffer, scratch().path().c_str())) abort();
    file.set_escape(escape);
    if (lines_of(file, size, true) != expected) abort();

    // Typed reads driven by the bytes themselves, over a truncated binary file.
    file.seek(0);
    char text[8];
    BString s;
    for (size_t i = 0; i < size && !file.at_end(); ++i) {
      switch (data[i] % 8) {
        case 0: file.read_short(); break;
        case 1: file.read_int(); break;
        case 2: file.read_double(); break;
        case 3: file.read_string(s); break;
        case 4: file.read_text(text, static_cast<int>(sizeof text)); break;
        case 5: file.read_text_line(text, static_cast<int>(sizeof text) - 1); break;
        case 6: file.drop_input(); break;
        default: file.seek(data[i] % (size + 1)); break;
      }
      int64_t at = file.tell();
      if (at < 0 || (!file.at_end() && at > static_cast<int64_t>(size))) abort();
    }
    file.close_input();

    // The file as source text in a small window.
    TextFile source;
    source.set_buffer_size(buffer);
    source.set_escape(escape);
    if (!source.load(scratch().path().c_str(), window)) abort();
    size_t delivered = 0;
    while (source.get_char() != 0)
      if (++delivered > 2 * size + 16) abort();
  } catch (const RTException&) {
    // A clear error is acceptable.
  }
  return 0;
}
