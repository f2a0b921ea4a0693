// Scope stack: inner scopes hide outer names, growth by ten positions, release.
#include "text/symtab.h"

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "base/RTException.h"

namespace {

// Shared by the whole program run, so a test that counts destructions has to reset it first.
int destroyed = 0;

// Tallies destructions, which shows whether releasing the scopes really deletes the nodes inserted
// into them.
struct Counted : SymNode {
  explicit Counted(const char* name) : SymNode(BString(name)) {}
  ~Counted() override { ++destroyed; }
};

TEST(symtab, InnerScopesHideOuterNames) {
  symtab scopes;
  BString x("x"), y("y");
  SymTable* outer = scopes.nest();
  SymNode* outer_x = outer->insert(new SymNode(x));
  SymNode* outer_y = outer->insert(new SymNode(y));
  SymTable* inner = scopes.nest();
  // The same name may be inserted again in an inner scope; the search goes from the innermost
  // scope outwards, so this node is found before outer_x, while y is still found outside.
  SymNode* inner_x = inner->insert(new SymNode(x));
  EXPECT_EQ(scopes.top(), 2);
  EXPECT_EQ(scopes.find(x, x.hash()), inner_x);
  EXPECT_EQ(scopes.find(y, y.hash()), outer_y);
  EXPECT_EQ(scopes.find(BString("z"), BString("z").hash()), nullptr);
  // The return value is the scope that is now innermost, not the closed one, hence nullptr once
  // the last scope goes.
  EXPECT_EQ(scopes.unnest(), outer);
  EXPECT_EQ(scopes.find(x, x.hash()), outer_x);
  EXPECT_EQ(scopes.unnest(), nullptr);
  EXPECT_EQ(scopes.top(), 0);
  EXPECT_EQ(scopes.unnest(), nullptr);  // nothing open: nothing changes
  EXPECT_EQ(scopes.top(), 0);
  EXPECT_EQ(scopes.find(x, x.hash()), nullptr);
}

TEST(symtab, GrowsByTenAndReleases) {
  destroyed = 0;
  symtab scopes;
  EXPECT_EQ(scopes.capacity(), 0);
  scopes.release(false);  // never had storage: a plain reset
  // Scopes 1 to 10 fit the first ten positions; the 11th forces the growth to 20.
  for (int i = 1; i <= 11; ++i) {
    scopes.nest()->insert(new Counted("v"));
    EXPECT_EQ(scopes.capacity(), i <= 10 ? 10 : 20);
  }
  EXPECT_EQ(scopes.scope(11)->root()->name.view(), "v");
  LogCapture log;
  try {
    // With storage present the same call raises and leaves all 11 scopes in place, so the release
    // below still has 11 nodes to destroy.
    scopes.release(false);
    FAIL() << "no error";
  } catch (const RTException& e) {
    EXPECT_STREQ(e.message(), "SymTable release no-subfree is not implemented");
  }
  EXPECT_EQ(scopes.top(), 11);
  scopes.release(true);
  EXPECT_EQ(destroyed, 11);
  EXPECT_EQ(scopes.top(), 0);
  EXPECT_EQ(scopes.capacity(), 0);
  // A released stack can be used again and starts over with ten positions.
  scopes.nest();
  EXPECT_EQ(scopes.capacity(), 10);
}

}  // namespace
