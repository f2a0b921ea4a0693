// Test fixture: the built console program run in a private folder with its own home folder
// and no terminal; its output, exit status and files. The console tests that run Varnoke8n
// (compiled with VARNOKE8N naming the program) derive from it.
#pragma once

#include <fstream>
#include <ftw.h>
#include <sstream>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

class ConsoleProgram : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/varnoke-console-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    mkdir((dir + "/home").c_str(), 0755);
  }
  void TearDown() override { nftw(dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS); }

  // Runs the program in the folder with HOME there and stdin from /dev/null; returns its
  // terminal output (stdout and stderr) and sets `code` to its exit status (-1 when killed).
  std::string run(const std::string& args) {
    const std::string command = "cd '" + dir + "' && " + shell_prefix + "HOME='" + dir +
                                "/home' '" VARNOKE8N "' " + args + " </dev/null 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int status = pclose(pipe);
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
  }
  // Writes <name>.pde in the folder.
  void write_script(const std::string& name, const std::string& text) const {
    std::ofstream(dir + "/" + name + ".pde") << text;
  }
  std::string user_dir() const { return dir + "/home/Varnoke8user/"; }
  std::string output_dir(const std::string& name) const { return dir + "/" + name + "_output/"; }

  static std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
  }

  std::string dir;
  int code = -1;
  // Shell commands run before the program in the same shell (a resource limit, say).
  std::string shell_prefix;

private:
  static int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }
};
