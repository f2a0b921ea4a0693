// The command-line parser of both programs (byte-string words for the console, wide words
// for the desktop) and the heap diagnostics of the settings record.
#include <cctype>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "base/GlobalData.h"
#include "base/HeapReport.h"
#include "base/ProgramLog.h"
#include "base/RTException.h"
#include "base/Semaphore.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "problem/FrontEnd.h"
#include "problem/TaskList.h"

namespace {

constexpr const char* invalid_switch = "Invalid Switch";
constexpr const char* heap_error = "Heap Error";

// Value of the decimal digits at the start of text, 0 when there are none.
int leading_decimal(const char* text) {
  int value = 0;
  for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
    if (value < 100000000) value = value * 10 + (*text - '0');
  }
  return value;
}

int leading_hex(const char* text) {
  unsigned value = 0;
  for (; std::isxdigit(static_cast<unsigned char>(*text)); ++text) {
    const int c = std::tolower(static_cast<unsigned char>(*text));
    if (value < 0x1000000u) value = value * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : c - 'a' + 10);
  }
  return static_cast<int>(value);
}

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The plot-file version of a name whose extension is ".pg" and one digit (any case), else -1.
int plot_file_version(const char* name) {
  const char* base = std::strrchr(name, '/');
  base = base ? base + 1 : name;
  const char* dot = std::strrchr(base, '.');
  if (!dot || std::strlen(dot) != 4) return -1;
  if (std::tolower(static_cast<unsigned char>(dot[1])) != 'p' ||
      std::tolower(static_cast<unsigned char>(dot[2])) != 'g' ||
      !std::isdigit(static_cast<unsigned char>(dot[3])))
    return -1;
  return dot[3] - '0';
}

// A switch outside the table is shown, and the start-up runs nothing: a mistyped switch
// must not run the script with settings the user did not ask for.
void refuse_switch(GlobalData& g) {
  Dialog::halt(g.main_window, g.product_name.c_str(), invalid_switch);
  g.invalid_switch = 1;
}

bool is_param_word(const char* word) {
  return word[0] != '-' && word[0] != '/' && std::strchr(word, '=') != nullptr;
}

// A wide word in the current locale's multibyte encoding, so that a file name outside
// Latin-1 reaches the file system as it was typed; a word the locale cannot encode keeps the
// low bytes of its characters.
std::string narrow(const wchar_t* word) {
  std::mbstate_t state{};
  const wchar_t* source = word;
  const size_t length = std::wcsrtombs(nullptr, &source, 0, &state);
  std::string out;
  if (length == static_cast<size_t>(-1)) {
    for (const wchar_t* w = word; *w; ++w) out.push_back(static_cast<char>(*w & 0xff));
    return out;
  }
  out.resize(length);
  source = word;
  state = std::mbstate_t{};
  std::wcsrtombs(out.data(), &source, length + 1, &state);
  return out;
}

}  // namespace

uint16_t GlobalData::get_params(BString& file, int argc, char** argv) {
  // The console always runs its script, ends when it is done and has no window to show.
  quit_when_done = 1;
  run_on_start = 1;
  minimized = 1;
  return parse_words(file, argc, argv);
}

uint16_t GlobalData::get_params(BString& file, int argc, wchar_t** argv) {
  std::vector<std::string> words;
  for (int i = 0; i < argc && argv[i]; ++i) words.push_back(narrow(argv[i]));
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return parse_words(file, static_cast<int>(words.size()), pointers.data());
}

uint16_t GlobalData::parse_words(BString& file, int argc, char** argv) {
  TRACE_ROUTINE("GlobalData::get_params");
  file.assign_text("");
  for (int i = 1; i < argc; ++i) {
    const char* word = argv[i];
    if (!word) continue;
    if (word[0] != '-') {
      file.assign_text(word);
      file_named = 1;
      // Only an extension ".pg" with its format digit names a plot file (not a folder name
      // that happens to contain ".pg", nor ".pg" alone).
      const int version = plot_file_version(word);
      if (version >= 0) {
        view_mode = 1;
        pg_version = static_cast<int16_t>(version);
      }
      continue;
    }
    if (word[1] == '\0') continue;
    const char* rest = word + 2;
    switch (upper(word[1])) {
      case 'B': fault_rate = leading_hex(rest); break;
      case 'D': dxf_mode = 1; break;
      case 'E': run_on_start = 0; break;
      case 'F': flush_log = 1; break;
      case 'M': minimized = 1; break;
      case 'N':
        if (rest[0] == '\0' || upper(rest[0]) == 'M')
          no_mesh_autoload = 1;
        else if (upper(rest[0]) == 'C')
          no_consolidate = 1;
        else
          refuse_switch(*this);
        break;
      case 'P':
        if (rest[0] == '\0') {
          parse_only = 1;
        } else if (std::strcmp(word, "-param") == 0) {
          while (i + 1 < argc && argv[i + 1] && is_param_word(argv[i + 1])) {
            const char* def = argv[++i];
            param_defs.emplace_back(def);
            BString name;
            name.assign_text(def, static_cast<int>(std::strchr(def, '=') - def));
            param_names.push_back(name);
          }
        }
        break;
      case 'Q':
        minimized = run_on_start = quit_when_done = 1;
        break;
      case 'R':
        if (rest[0] == '\0') {
          file_named = 1;
          run_on_start = 1;
        } else if (upper(rest[0]) == 'D') {
          rdebug = upper(rest[1]) == 'B' && std::isdigit(static_cast<unsigned char>(rest[2])) ? rest[2] - '0' : 1;
        }
        break;
      case 'S':
        minimized = run_on_start = quit_when_done = quiet = 1;
        break;
      case 'T':
        if (upper(rest[0]) == 'M') {
          threads = 0;
          timing = 1;
        } else if (upper(rest[0]) == 'X') {
          threads = 0;
          thread_check = upper(rest[1]) == 'X' ? 2 : 1;
        } else {
          threads = leading_decimal(rest);
        }
        break;
      case 'U':
        tab_width = leading_decimal(rest);
        if (tab_width == 0) tab_width = 4;
        break;
      case 'V': view_mode = 1; break;
      case 'X': quit_when_done = 1; break;
      default:
        refuse_switch(*this);
        break;
    }
  }
  return static_cast<uint16_t>(file.length());
}

bool GlobalData::heapsummary(FILE* file, const char* label) {
  const char* text = label ? label : "";
  ThreadRecord* record = find_thread_record(-1);
  const char* chain = record->trace ? record->trace->traceback_string() : "";
  log_line("HeapSummary: %s\n%s\n", text, chain);
  if (file) {
    fprintf(file, "HeapSummary: %s\n%s\n", text, chain);
    fflush(file);
  }
  if (is_thread_owner(gui_thread_index)) return gHeapSummary(file, label) != 0;
  uint8_t result = 0;
  Semaphore reply;
  task_list().push(38, file, 0, const_cast<char*>(text), 0, &result, &reply, current_thread_index(-1));
  reply.wait("heapsummary");
  return result != 0;
}

void GlobalData::heapdump(FILE* file, const char* label, bool flag) {
  const char* text = label ? label : "";
  ThreadRecord* record = find_thread_record(-1);
  log_line("HeapDump: %s\n", text);
  if (file && record->trace) fprintf(file, "%s\n", record->trace->traceback_string());
  if (is_thread_owner(gui_thread_index)) {
    gHeapDump(file, label);
    return;
  }
  Semaphore reply;
  task_list().push(39, file, flag ? 1 : 0, const_cast<char*>(text), 0, nullptr, &reply,
                   current_thread_index(-1));
  reply.wait("heapdump");
}

bool GlobalData::heapcheck(FILE* file, const char* label) {
  if (heapsummary(file, label)) return true;
  Dialog::askok(nullptr, nullptr, heap_error);
  log_line("%s\n", heap_error);
  // The one exception class of the system, so the guards report it as a heap error.
  throw RTException(heap_error, stop_quit);
}
