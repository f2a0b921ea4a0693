// Test helper for the floating-point families: their arithmetic set as a table of operations
// (each in its serial-or-threaded form and its range form), real worker teams, the chunks of
// the parallel service and bytewise element comparison, so that every family checks that its
// serial, range and threaded forms agree the same way.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/ServiceThreadVector.h"

template <class V>
struct ArithmeticForm {
  const char* name;
  // The operation with a team (null: the serial form).
  std::function<void(V& r, const V& a, const V& b, const V& c, ServiceThreadVector* team)> run;
  // Its range form over first..last.
  std::function<void(V& r, const V& a, const V& b, const V& c, int first, int last)> range;
};

// Every element-wise operation and combination of the set, with the scalars x, y, z.
template <class V>
std::vector<ArithmeticForm<V>> arithmetic_forms(typename V::Scalar x, typename V::Scalar y,
                                                typename V::Scalar z) {
  using T = ServiceThreadVector*;
  return {
      {"negate", [](V& r, const V&, const V&, const V&, T t) { r.negate(t); },
       [](V& r, const V&, const V&, const V&, int f, int l) { r.negate(f, l); }},
      {"abs", [](V& r, const V&, const V&, const V&, T t) { r.abs(t); },
       [](V& r, const V&, const V&, const V&, int f, int l) { r.abs(f, l); }},
      {"copy", [](V& r, const V& a, const V&, const V&, T t) { r.copy(a, t); },
       [](V& r, const V& a, const V&, const V&, int f, int l) { r.copy(a, f, l); }},
      {"add", [](V& r, const V& a, const V&, const V&, T t) { r.add(a, t); },
       [](V& r, const V& a, const V&, const V&, int f, int l) { r.add(a, f, l); }},
      {"addw", [x](V& r, const V& a, const V&, const V&, T t) { r.addw(a, x, t); },
       [x](V& r, const V& a, const V&, const V&, int f, int l) { r.addw(a, x, f, l); }},
      {"sub", [](V& r, const V& a, const V&, const V&, T t) { r.sub(a, t); },
       [](V& r, const V& a, const V&, const V&, int f, int l) { r.sub(a, f, l); }},
      {"subw", [y](V& r, const V& a, const V&, const V&, T t) { r.subw(a, y, t); },
       [y](V& r, const V& a, const V&, const V&, int f, int l) { r.subw(a, y, f, l); }},
      {"mul", [](V& r, const V& a, const V&, const V&, T t) { r.mul(a, t); },
       [](V& r, const V& a, const V&, const V&, int f, int l) { r.mul(a, f, l); }},
      {"div", [](V& r, const V& a, const V&, const V&, T t) { r.div(a, t); },
       [](V& r, const V& a, const V&, const V&, int f, int l) { r.div(a, f, l); }},
      {"addc", [x](V& r, const V&, const V&, const V&, T t) { r.addc(x, t); },
       [x](V& r, const V&, const V&, const V&, int f, int l) { r.addc(x, f, l); }},
      {"subc", [y](V& r, const V&, const V&, const V&, T t) { r.subc(y, t); },
       [y](V& r, const V&, const V&, const V&, int f, int l) { r.subc(y, f, l); }},
      {"mulc", [z](V& r, const V&, const V&, const V&, T t) { r.mulc(z, t); },
       [z](V& r, const V&, const V&, const V&, int f, int l) { r.mulc(z, f, l); }},
      {"divc", [z](V& r, const V&, const V&, const V&, T t) { r.divc(z, t); },
       [z](V& r, const V&, const V&, const V&, int f, int l) { r.divc(z, f, l); }},
      {"sum", [](V& r, const V& a, const V& b, const V&, T t) { r.sum(a, b, t); },
       [](V& r, const V& a, const V& b, const V&, int f, int l) { r.sum(a, b, f, l); }},
      {"diff", [](V& r, const V& a, const V& b, const V&, T t) { r.diff(a, b, t); },
       [](V& r, const V& a, const V& b, const V&, int f, int l) { r.diff(a, b, f, l); }},
      {"prod", [](V& r, const V& a, const V& b, const V&, T t) { r.prod(a, b, t); },
       [](V& r, const V& a, const V& b, const V&, int f, int l) { r.prod(a, b, f, l); }},
      {"quot", [](V& r, const V& a, const V& b, const V&, T t) { r.quot(a, b, t); },
       [](V& r, const V& a, const V& b, const V&, int f, int l) { r.quot(a, b, f, l); }},
      {"zaxpy",
       [x](V& r, const V& a, const V& b, const V&, T t) {
         t ? r.zaxpy(a, b, x, t) : r.twosum(a, b, x);
       },
       [x](V& r, const V& a, const V& b, const V&, int f, int l) { V::zaxpy(r, a, b, f, l, x); }},
      {"twosum xy",
       [x, y](V& r, const V& a, const V& b, const V&, T t) { r.twosum(a, b, x, y, t); },
       [x, y](V& r, const V& a, const V& b, const V&, int f, int l) {
         V::twosum(r, a, b, f, l, x, y);
       }},
      {"threesum xy",
       [x, y](V& r, const V& a, const V& b, const V& c, T t) { r.threesum(a, b, c, x, y, t); },
       [x, y](V& r, const V& a, const V& b, const V& c, int f, int l) {
         V::threesum(r, a, b, c, f, l, x, y);
       }},
      {"threesum xyz",
       [x, y, z](V& r, const V& a, const V& b, const V& c, T t) {
         r.threesum(a, b, c, x, y, z, t);
       },
       [x, y, z](V& r, const V& a, const V& b, const V& c, int f, int l) {
         V::threesum(r, a, b, c, f, l, x, y, z);
       }},
  };
}

// True when a and b have the same length and elements 1..length are the same bytes (so NaNs
// and signed zeros compare exactly).
template <class V>
bool same_elements(const V& a, const V& b) {
  if (a.length != b.length) return false;
  return a.length == 0 || memcmp(a.data + 1, b.data + 1, sizeof(a.data[1]) * a.length) == 0;
}

// The ranges the parallel service gives workers 1..W over 1..n: worker w takes n/W + 1 items
// after worker w-1's, the last chunks shorter or empty.
inline std::vector<std::pair<int, int>> service_chunks(int n, int workers) {
  std::vector<std::pair<int, int>> out;
  const int chunk = n / workers;
  int first = 1;
  for (int w = 1; w <= workers; ++w) {
    const int last = std::min(first + chunk, n);
    out.emplace_back(first, last);
    first = last + 1;
  }
  return out;
}

// Worker teams of 1, 3 and 8 threads, made once for a test program and shared by its tests.
class WorkerTeams {
public:
  static constexpr int sizes[] = {1, 3, 8};
  static ServiceThreadVector* of(int workers) {
    auto& all = teams();
    for (auto& t : all)
      if (t->count() == workers) return t.get();
    all.push_back(std::make_unique<ServiceThreadVector>(workers, stdout, stdout));
    return all.back().get();
  }
  static void clear() { teams().clear(); }

private:
  static std::vector<std::unique_ptr<ServiceThreadVector>>& teams() {
    static std::vector<std::unique_ptr<ServiceThreadVector>> all;
    return all;
  }
};

// Fixture of the tests that use WorkerTeams: the teams are stopped after the suite.
class WorkerTeamTest : public testing::Test {
protected:
  static void TearDownTestSuite() { WorkerTeams::clear(); }
};

// Runs every form of arithmetic_forms (x, y, z) from a copy of start with operands a, b and c:
// the range form over 1..split and split+1..n and the threaded form on each of the worker
// teams must give the serial form's elements byte for byte.
template <class V>
void expect_forms_agree(const V& a, const V& b, const V& c, const V& start, int split,
                        typename V::Scalar x, typename V::Scalar y, typename V::Scalar z) {
  const int n = start.length;
  for (const auto& op : arithmetic_forms<V>(x, y, z)) {
    V serial;
    serial.copy(start);
    op.run(serial, a, b, c, nullptr);

    V ranged;
    ranged.copy(start);
    op.range(ranged, a, b, c, 1, split);
    op.range(ranged, a, b, c, split + 1, n);
    EXPECT_TRUE(same_elements(ranged, serial)) << op.name << " range";

    for (int w : WorkerTeams::sizes) {
      V threaded;
      threaded.copy(start);
      op.run(threaded, a, b, c, WorkerTeams::of(w));
      EXPECT_TRUE(same_elements(threaded, serial)) << op.name << " workers " << w;
    }
  }
}
