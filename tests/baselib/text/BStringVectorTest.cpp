// Tests of BStringVector and BStringVector2: growth, searches, sorted insertion, removal,
// hand-over of texts and the print texts.
#include "text/BStringVector.h"

#include <gtest/gtest.h>

#include <string>

#include "text/BStringVector2.h"
#include "base/RTException.h"
#include "support/PrintCapture.h"

namespace {

// Entries 1..length joined by commas.
std::string joined(const BStringVector& v) {
  std::string text;
  for (int i = 1; i <= v.length(); ++i) {
    if (i > 1) text += ',';
    text += v[i].c_str();
  }
  return text;
}

BStringVector list_of(std::initializer_list<const char*> texts) {
  BStringVector v;
  for (const char* t : texts) v.push_text(t);
  return v;
}

TEST(BStringVector, PushGrowsByFiveQuartersPlusTen) {
  BStringVector v;
  EXPECT_EQ(v.limit(), 0);
  for (int i = 1; i <= 23; ++i) {
    EXPECT_EQ(v.push(BString(std::to_string(i).c_str())), i);
    int expected = i <= 10 ? 10 : i <= 22 ? 22 : 37;
    EXPECT_EQ(v.limit(), expected) << "after push " << i;
  }
  for (int i = 1; i <= 23; ++i) EXPECT_STREQ(v[i].c_str(), std::to_string(i).c_str());

  // Pushing one of its own entries while the list grows.
  BStringVector w = list_of({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
  EXPECT_EQ(w.limit(), 10);
  EXPECT_EQ(w.push(w[2]), 11);
  EXPECT_EQ(w.limit(), 22);
  EXPECT_STREQ(w[11].c_str(), "b");
  EXPECT_STREQ(w[2].c_str(), "b");
}

TEST(BStringVector, CreateResizeAndIndexErrors) {
  BStringVector v(3, 5);
  EXPECT_EQ(v.length(), 3);
  EXPECT_EQ(v.limit(), 5);
  v[1].assign_text("one");
  v[3].assign_text("three");
  v.resize(2, 8);
  EXPECT_EQ(v.limit(), 8);
  EXPECT_EQ(v.length(), 2);
  EXPECT_STREQ(v[1].c_str(), "one");
  v.resize(1);
  EXPECT_EQ(v.limit(), 8);
  v.create(2, 0);  // a second create starts afresh
  EXPECT_EQ(v.limit(), 2);
  EXPECT_STREQ(v[1].c_str(), "");
  try {
    (void)v[3];
    ADD_FAILURE() << "no index error";
  } catch (const RTException& e) {
    EXPECT_STREQ(e.message(), "Index Error [3] of 2 in BStringVector (null)");
  }
  v.set_name("keywords");
  EXPECT_THROW((void)v[-1], RTException);
}

TEST(BStringVector, FindAddUniqueAndClearEntry) {
  BStringVector v = list_of({"alpha", "beta"});
  struct Step { const char* op; const char* text; int result; const char* after; };
  const Step steps[] = {
      {"find", "gamma", 0, "alpha,beta"},
      {"add_unique", "gamma", 3, "alpha,beta,gamma"},
      {"add_unique", "beta", 2, "alpha,beta,gamma"},
      {"find", "BETA", 0, "alpha,beta,gamma"},
      {"find_nocase", "BETA", 2, "alpha,beta,gamma"},
      {"clear_entry", "alpha", 0, ",beta,gamma"},
      {"add_unique", "delta", 1, "delta,beta,gamma"},
  };
  for (const Step& s : steps) {
    BString text(s.text);
    std::string op = s.op;
    int result = 0;
    if (op == "find") result = v.find(text);
    if (op == "find_nocase") result = v.find_nocase(text);
    if (op == "add_unique") result = v.add_unique(text);
    if (op == "clear_entry") v.clear_entry(text);
    EXPECT_EQ(result, s.result) << op << " " << s.text;
    EXPECT_EQ(joined(v), s.after) << op << " " << s.text;
  }
  v.add_all(list_of({"gamma", "eps", "delta", "zeta"}));
  EXPECT_EQ(joined(v), "delta,beta,gamma,eps,zeta");
}

TEST(BStringVector, EditingOperations) {
  struct Case { void (*run)(BStringVector&); const char* after; };
  const Case cases[] = {
      {[](BStringVector& v) { v.remove(2); }, "a,cc,bbb"},
      {[](BStringVector& v) { v.remove(4); }, "a,dddd,cc"},
      {[](BStringVector& v) { v.remove(0); v.remove(5); }, "a,dddd,cc,bbb"},
      {[](BStringVector& v) { v.remove_value(BString("cc")); }, "a,dddd,bbb"},
      {[](BStringVector& v) { v.remove_value(BString("x")); }, "a,dddd,cc,bbb"},
      {[](BStringVector& v) { v.swap(1, 4); }, "bbb,dddd,cc,a"},
      {[](BStringVector& v) { v.swap(1, 5); v.swap(2, 2); }, "a,dddd,cc,bbb"},
      {[](BStringVector& v) { v.fill(BString("z")); }, "z,z,z,z"},
      {[](BStringVector& v) { v.fill(v[3]); }, "cc,cc,cc,cc"},
      {[](BStringVector& v) { v.sort(); }, "a,cc,bbb,dddd"},
      {[](BStringVector& v) { v.insert_sorted(BString("b")); }, "a,b,dddd,cc,bbb"},
  };
  for (const Case& c : cases) {
    BStringVector v = list_of({"a", "dddd", "cc", "bbb"});
    c.run(v);
    EXPECT_EQ(joined(v), c.after);
  }

  // Sorted insertion orders by length, then characters, and skips equal strings.
  BStringVector s;
  for (const char* t : {"pear", "fig", "apple", "kiwi", "fig", "ab"}) s.insert_sorted(BString(t));
  EXPECT_EQ(joined(s), "ab,fig,kiwi,pear,apple");
}

TEST(BStringVector, AssignTakeAndHandOver) {
  BStringVector a = list_of({"x", "y", "z"});
  BStringVector b(1, 0);
  b.assign(a);
  EXPECT_EQ(joined(b), "x,y,z");
  a[1].assign_text("changed");
  EXPECT_EQ(joined(b), "x,y,z");  // a copy, not shared

  BStringVector c;
  c.take(b);
  EXPECT_EQ(joined(c), "x,y,z");
  EXPECT_EQ(b.length(), 0);
  EXPECT_EQ(b.limit(), 0);
  EXPECT_EQ(b.data(), nullptr);

  // Texts handed to another list stay intact when the first list is released without them.
  BStringVector receiver(c.length(), 0);
  const char* address = c[2].c_str();
  for (int i = 1; i <= c.length(); ++i) receiver[i].take(c[i]);
  c.release(false);
  EXPECT_EQ(c.limit(), 0);
  EXPECT_EQ(joined(receiver), "x,y,z");
  EXPECT_EQ(receiver[2].c_str(), address);
}

TEST(BStringVector, PrintTexts) {
  BStringVector v = list_of({"one", "two"});
  EXPECT_EQ(captured([&](FILE* f) { v.print(f, "Names", "\n"); }),
            "\n        Names(2)\n    1 | one\n    2 | two\n");
  char expected[80];
  snprintf(expected, sizeof expected, "V(2,10,%p)\n", static_cast<void*>(v.data()));
  EXPECT_EQ(captured([&](FILE* f) { v.print_header(f, "V", nullptr); }), expected);
}

TEST(BStringVector2, PushCopiesAndGrows) {
  BStringVector2 lists;
  BStringVector names = list_of({"a", "b"});
  for (int i = 1; i <= 11; ++i) {
    EXPECT_EQ(lists.push(names), i);
    EXPECT_EQ(lists.limit(), i <= 10 ? 10 : 22);
  }
  names[1].assign_text("changed");
  EXPECT_EQ(joined(lists[11]), "a,b");
  EXPECT_EQ(joined(lists[1]), "a,b");
  EXPECT_EQ(lists.push(lists[3]), 12);
  EXPECT_EQ(joined(lists[12]), "a,b");

  lists.resize(2, 30);
  EXPECT_EQ(lists.limit(), 30);
  EXPECT_EQ(joined(lists[2]), "a,b");
  EXPECT_THROW((void)lists[31], RTException);
  lists.release(false);
  EXPECT_EQ(lists.length(), 0);
  EXPECT_EQ(lists.limit(), 0);
}

TEST(BStringVector2, PrintText) {
  BStringVector2 lists(0, 2);
  lists.push(list_of({"x"}));
  lists.push(list_of({"y", "z"}));
  EXPECT_EQ(captured([&](FILE* f) { lists.print(f, "G"); }),
            "\n G\n"
            "  G[1]\n\n        G(1)\n    1 | x\n"
            "  G[2]\n\n        G(2)\n    1 | y\n    2 | z\n");
}

}  // namespace
