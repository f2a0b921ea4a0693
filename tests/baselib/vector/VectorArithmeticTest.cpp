// What the floating-point families share through the ArithmeticVector template, as typed
// tests: the serial combinations check their operand lengths before writing, naming their
// family, and zaxpy with norms gives the known answer in every form and grows nothing.
#include "vector/VectorArithmetic.h"

#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "support/ArithmeticForms.h"
#include "support/VectorTestKit.h"
#include "vector/DComplexVector.h"
#include "vector/DVector.h"
#include "vector/SVector.h"

using namespace vector_test;

namespace {

template <class V>
std::string family_name() {
  if constexpr (std::is_same_v<V, DVector>) return "DVector";
  if constexpr (std::is_same_v<V, SVector>) return "SVector";
  return "DComplexVector";
}

// A vector of family V holding the real values given.
template <class V>
V real_vector(const std::vector<double>& values) {
  V v;
  for (double x : values) v.push(typename V::Element(static_cast<typename V::Scalar>(x)));
  return v;
}

template <class V>
class ArithmeticFamily : public WorkerTeamTest {};
using Families = ::testing::Types<DVector, SVector, DComplexVector>;
TYPED_TEST_SUITE(ArithmeticFamily, Families);

TYPED_TEST(ArithmeticFamily, SerialCombinationsCheckLengthsBeforeWriting) {
  using V = TypeParam;
  using S = typename V::Scalar;
  const V a3 = real_vector<V>({1, 1, 1}), b4 = real_vector<V>({1, 2, 3, 4}),
          c2 = real_vector<V>({1, 2});
  V r = real_vector<V>({9});
  const std::string name = family_name<V>();
  const S one = S(1), two = S(2);
  typename V::Result nz{}, nxb{};
  EXPECT_EQ(raised([&] { r.twosum(a3, b4, two); }), "Length Error 3:4 in " + name + "::twosum");
  EXPECT_EQ(raised([&] { r.twosum(a3, b4, two, one); }),
            "Length Error 3:4 in " + name + "::twosum");
  EXPECT_EQ(raised([&] { r.twosum(nz, nxb, a3, b4, two); }),
            "Length Error 3:4 in " + name + "::twosum");
  // threesum checks a against b, then b against c.
  EXPECT_EQ(raised([&] { r.threesum(a3, a3, b4, one, one); }),
            "Length Error 3:4 in " + name + "::threesum");
  EXPECT_EQ(raised([&] { r.threesum(c2, a3, a3, one, one, one); }),
            "Length Error 2:3 in " + name + "::threesum");
  EXPECT_EQ(raised([&] { r.threesum(b4, a3, c2, one, one, one); }),
            "Length Error 4:3 in " + name + "::threesum");
  EXPECT_TRUE(same_elements(r, real_vector<V>({9})));  // nothing written, no resize
}

TYPED_TEST(ArithmeticFamily, ZaxpyWithNormsKnownAnswerInEveryForm) {
  using V = TypeParam;
  using R = typename V::Result;
  const V a = real_vector<V>({0, 0}), b = real_vector<V>({3, 4});
  for (ServiceThreadVector* team : {static_cast<ServiceThreadVector*>(nullptr),
                                    WorkerTeams::of(1), WorkerTeams::of(3), WorkerTeams::of(8)}) {
    V r(2);
    R nz = R(-1), nxb = R(-1);
    r.zaxpy(nz, nxb, a, b, typename V::Scalar(1), team);
    EXPECT_TRUE(same_elements(r, b));
    EXPECT_EQ(nz, R(5));
    EXPECT_EQ(nxb, R(5));
  }
  // An empty result gives both norms 0.
  V empty;
  R nz = R(-1), nxb = R(-1);
  empty.twosum(nz, nxb, V(), V(), typename V::Scalar(3));
  EXPECT_EQ(nz, R(0));
  EXPECT_EQ(nxb, R(0));
}

TYPED_TEST(ArithmeticFamily, ThreadedInPlaceFormsResizeToTheOperandSerialFormsDoNot) {
  using V = TypeParam;
  const V v = real_vector<V>({1, 2, 3, 4, 5});
  V serial(3, 3), threaded(3, 3), one_worker(3, 3);
  serial.add(v);
  EXPECT_EQ(serial.length, 3);
  one_worker.add(v, WorkerTeams::of(1));
  EXPECT_EQ(one_worker.length, 3);
  threaded.add(v, WorkerTeams::of(3));
  EXPECT_TRUE(same_elements(threaded, v));
}

}  // namespace
