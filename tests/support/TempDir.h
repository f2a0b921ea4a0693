// Test helper: a private temporary folder removed with its files at the end of the test, and
// whole-file byte reads and writes.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The constructor makes the folder and keeps its path, file() builds paths inside it for the
// static read and write helpers, and the destructor empties and removes it. Failures raise no
// error: path() stays empty when no folder could be made.
class TempDir {
public:
  TempDir() {
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/varnoke-XXXXXX";
    // mkdtemp writes the unique name over the X's in pattern's own buffer, so pattern holds the
    // real path afterwards.
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    if (path_.empty()) return;
    if (DIR* dir = opendir(path_.c_str())) {
      while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        // unlink does not remove directories, so a subfolder would stay and make the rmdir below
        // fail; keep the folder flat.
        if (name != "." && name != "..") unlink((path_ + "/" + name).c_str());
      }
      closedir(dir);
    }
    rmdir(path_.c_str());
  }
  // A copy's destructor would delete the folder while the first object still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

  static void write_file(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return;
    if (!bytes.empty()) fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  // The names in a folder (without "." and ".."), sorted; none when it cannot be read.
  static std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
      while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      closedir(d);
    }
    // readdir promises no order, so sorting lets tests compare the list directly.
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string read_file(const std::string& path) {
    std::string out;
    FILE* f = fopen(path.c_str(), "rb");
    // An unreadable file gives the same empty string as an empty one.
    if (!f) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    fclose(f);
    return out;
  }

private:
  std::string path_;
};
