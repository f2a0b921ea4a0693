// Signature of a saved initial mesh: a 64-bit FNV-1a hash of the script's bytes, of every
// table file it read, the command line's definitions and the dimension, written as one text
// line.
#include "job/MeshSignature.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "base/OutputFile.h"
#include "problem/PDEData.h"

namespace {

constexpr uint64_t fnv_offset = 1469598103934665603ull;
constexpr uint64_t fnv_prime = 1099511628211ull;

void hash_bytes(uint64_t& h, const char* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    h ^= static_cast<unsigned char>(bytes[i]);
    h *= fnv_prime;
  }
}

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

namespace MeshSignature {

BString path_of(const BString& dump) {
  BString path(dump);
  path.append_text(".sig");
  return path;
}

std::string of(const PDEData& p) {
  uint64_t h = fnv_offset;
  const std::string script = read_whole(std::string(p.script_folder.c_str()) + p.script_file.c_str());
  hash_bytes(h, script.data(), script.size());
  // A table file read by the script may shape the geometry: an edited table is meshed anew.
  for (const BString& table : p.table_files) {
    const std::string bytes = read_whole(table.c_str());
    hash_bytes(h, "\n", 1);
    hash_bytes(h, table.c_str(), static_cast<size_t>(table.length()));
    hash_bytes(h, "\n", 1);
    hash_bytes(h, bytes.data(), bytes.size());
  }
  for (const BString& text : p.param_texts) {
    hash_bytes(h, "\n", 1);
    hash_bytes(h, text.c_str(), static_cast<size_t>(text.length()));
  }
  char line[64];
  snprintf(line, sizeof line, "mesh %d %016" PRIx64 "\n", p.dimension, h);
  return line;
}

bool matches(const PDEData& p, const BString& dump) {
  const std::string saved = read_whole(path_of(dump).c_str());
  return !saved.empty() && saved == of(p);
}

void write(const PDEData& p, const BString& dump) {
  const std::string text = of(p);
  OutputFile out;
  if (!out.open(path_of(dump).c_str())) return;
  out.write(text.data(), text.size());
  // A signature that cannot be written only means the dump is not re-read.
  out.commit();
}

}  // namespace MeshSignature
