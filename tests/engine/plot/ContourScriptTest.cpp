// A whole console run of a script with a contour plot: the job's plot record file and the EPS
// and SVG pages of the plot are left beside the script, and the SVG is well formed.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/SteadyJob.h"

namespace {

long file_size(const std::string& path) {
  struct stat s;
  return stat(path.c_str(), &s) == 0 ? static_cast<long>(s.st_size) : -1;
}

// Every file under folder (one level of subfolders), as paths.
std::vector<std::string> files_under(const std::string& folder) {
  std::vector<std::string> found;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      const std::string path = folder + "/" + name;
      struct stat s;
      if (stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode)) {
        for (const std::string& inner : files_under(path)) found.push_back(inner);
      } else {
        found.push_back(path);
      }
    }
    closedir(d);
  }
  return found;
}

std::string ending_in(const std::vector<std::string>& files, const std::string& tail) {
  for (const std::string& f : files)
    if (f.size() >= tail.size() && f.compare(f.size() - tail.size(), tail.size(), tail) == 0) return f;
  return "";
}

class ContourScript : public SteadyJob {};

}  // namespace

TEST_F(ContourScript, AConsoleRunLeavesThePlotRecordAndThePages) {
  ASSERT_TRUE(run("VARIABLES u\nEQUATIONS u: -div(grad(u)) = 1\n"
                  "BOUNDARIES\nREGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\n"
                  "PLOTS\nCONTOUR(u) EPS SVG\nEND\n"))
      << log();
  close(thread);
  const std::vector<std::string> files = files_under(dir.path());
  const std::string record = ending_in(files, ".pg8"), eps = ending_in(files, "_01.eps"),
                    svg = ending_in(files, "_01.svg");
  ASSERT_FALSE(record.empty()) << log();
  ASSERT_FALSE(eps.empty()) << log();
  ASSERT_FALSE(svg.empty()) << log();
  EXPECT_GT(file_size(record), 1000);
  EXPECT_GT(file_size(eps), 1000);
  EXPECT_GT(file_size(svg), 1000);
  EXPECT_EQ(std::system(("xmllint --noout --nonet " + svg + " > /dev/null 2>&1").c_str()), 0);
}
