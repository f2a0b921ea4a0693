// The process's preferences record and the marks it keeps in the user's preferences file.
#include "job/Config.h"

#include <fstream>
#include <string>
#include <vector>

#include "base/Platform.h"

Config& config() {
  static Config record;
  return record;
}

namespace {

constexpr const char user_folder[] = "Varnoke8user";
constexpr const char file_name[] = "varnoke8.ini";
// Each mark and its line in the preferences file.
struct MarkLine {
  ConfigMark Config::*mark;
  const char* line;
};
constexpr MarkLine mark_lines[] = {
    {&Config::ATAN2, "ATAN2"},
    {&Config::TRANSFERMESHTIME, "[TRANSFERMESHTIME]"},
};

std::string preferences_path() {
  char folder[4096];
  if (platform::make_home_dir(folder, sizeof folder, user_folder) <= 0) return "";
  return std::string(folder) + file_name;
}

std::vector<std::string> lines_of(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

void Config::read_config() {
  if (marks_read.value.exchange(1)) return;
  std::string path;
  try {
    path = preferences_path();
  } catch (...) {
    return;
  }
  for (const std::string& line : lines_of(path))
    for (const MarkLine& m : mark_lines)
      if (line == m.line) (this->*m.mark).value = 1;
}

bool Config::write_config() {
  std::string path;
  try {
    path = preferences_path();
  } catch (...) {
    return false;
  }
  if (path.empty()) return false;
  std::vector<std::string> lines = lines_of(path);
  for (const MarkLine& m : mark_lines) {
    bool present = false;
    for (const std::string& line : lines) present = present || line == m.line;
    if ((this->*m.mark).value && !present) lines.push_back(m.line);
  }
  std::ofstream out(path, std::ios::trunc);
  for (const std::string& line : lines) out << line << '\n';
  return static_cast<bool>(out);
}
