// The sharing of plot bases, as a table of pairs of statements: which domains merge, and what
// the merge keeps (the earlier base, its number and the coordinate trees it shares).
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "expr/Tree.h"
#include "plot/PlotBase.h"
#include "support/TreeBuild.h"

namespace {

// Trees that outlive the bases of one case (the ZOOM trees are not owned by a base).
struct Trees {
  std::vector<Tree*> held;
  // Registers the tree for freeing and hands it straight back, so a setup can build and assign in
  // one expression. The destructor frees each entry, so a tree must be registered once: a second
  // entry for the same tree would free it twice.
  Tree* keep(Tree* t) {
    held.push_back(t);
    return t;
  }
  ~Trees() {
    for (Tree*& t : held) Free_Tree(&t);
  }
};

using Setup = std::function<void(PlotBase&, Trees&)>;

// One row of the table. The two setups run on two bases pushed one after the other, and shared
// says whether the second must be folded into the first.
struct ShareCase {
  const char* name;
  Setup first, second;
  bool shared;
};

// Pushes the ids in the order given and drops no duplicates, so {1, 2, 2} makes a list of three
// that must not match {1, 2}.
void regions(PlotBase& b, std::initializer_list<int> r) {
  for (int x : r) b.OnRegion.push(x);
}
// ZOOM x0 + a*y window of constant size.
void zoom(PlotBase& b, Trees& t, double x0, double a) {
  b.zoomed = 1;
  // Each call builds new nodes, so two bases given the same x0 and a hold trees that are equal in
  // structure but are different objects. The zoom rows thus test a comparison by content, unlike
  // the matrix grid rows.
  b.zxtree = t.keep(tb::add(tb::num(x0), tb::mul(tb::num(a), tb::coord(2))));
  b.zytree = t.keep(tb::num(0));
  b.zdxtree = t.keep(tb::num(1));
  b.zdytree = t.keep(tb::num(1));
}

const Setup nothing = [](PlotBase&, Trees&) {};

std::vector<ShareCase> share_cases() {
  // Static, because the setups are stored and run after this function has returned, and a lambda
  // without captures can still name a static. The first setup of the row must run before the
  // second, which reads the pointers it left. They are good only while that row's Trees object
  // lives.
  static Tree* shared_x = nullptr;
  static Tree* shared_y = nullptr;
  return {
      {"plain", nothing, nothing, true},
      {"regions in either order", [](PlotBase& b, Trees&) { regions(b, {1, 2}); },
       [](PlotBase& b, Trees&) { regions(b, {2, 1}); }, true},
      {"region counts differ", [](PlotBase& b, Trees&) { regions(b, {1, 2}); },
       [](PlotBase& b, Trees&) { regions(b, {1, 2, 2}); }, false},
      {"layers differ", [](PlotBase& b, Trees&) { b.OnLayer.push(1); }, nothing, false},
      {"point counts differ", [](PlotBase& b, Trees&) { b.npointy = 5; }, nothing, false},
      {"equal zoom trees", [](PlotBase& b, Trees& t) { zoom(b, t, 0.5, 2); },
       [](PlotBase& b, Trees& t) { zoom(b, t, 0.5, 2); }, true},
      {"zoom constants differ", [](PlotBase& b, Trees& t) { zoom(b, t, 0.5, 2); },
       [](PlotBase& b, Trees& t) { zoom(b, t, 0.5, 3); }, false},
      {"zoom against none", [](PlotBase& b, Trees& t) { zoom(b, t, 0.5, 2); }, nothing, false},
      {"equal frames",
       [](PlotBase& b, Trees&) { b.framed = 1, b.framebox = {0, 0, 0, 1, 1, 0}; },
       [](PlotBase& b, Trees&) { b.framed = 1, b.framebox = {0, 0, 0, 1, 1, 0}; }, true},
      {"frames differ",
       [](PlotBase& b, Trees&) { b.framed = 1, b.framebox = {0, 0, 0, 1, 1, 0}; },
       [](PlotBase& b, Trees&) { b.framed = 1, b.framebox = {0, 0, 0, 1, 2, 0}; }, false},
      {"matrix grids on the same trees",
       [](PlotBase& b, Trees& t) {
         shared_x = t.keep(tb::var("xs"));
         shared_y = t.keep(tb::var("ys"));
         // Sharing a matrix grid takes the very same tree objects. The next row builds the same
         // variables twice and must stay apart, although the trees read alike.
         b.matrixgrid = 1, b.xtree = shared_x, b.ytree = shared_y;
       },
       [](PlotBase& b, Trees&) { b.matrixgrid = 1, b.xtree = shared_x, b.ytree = shared_y; },
       true},
      {"matrix grids on equal but distinct trees",
       [](PlotBase& b, Trees&) { b.matrixgrid = 1, b.xtree = tb::var("xs"), b.ytree = tb::var("ys"); },
       [](PlotBase& b, Trees&) { b.matrixgrid = 1, b.xtree = tb::var("xs"), b.ytree = tb::var("ys"); },
       false},
      {"matrix grids without arrays", [](PlotBase& b, Trees&) { b.matrixgrid = 1; },
       [](PlotBase& b, Trees&) { b.matrixgrid = 1; }, false},
      {"array grids without an x array", [](PlotBase& b, Trees&) { b.arraygrid = 1; },
       [](PlotBase& b, Trees&) { b.arraygrid = 1; }, false},
      {"equal deformed grids", [](PlotBase& b, Trees&) { b.gonxtree = tb::add(tb::coord(1), tb::var("u")); },
       [](PlotBase& b, Trees&) { b.gonxtree = tb::add(tb::coord(1), tb::var("u")); }, true},
      {"deformed against plain", [](PlotBase& b, Trees&) { b.gonytree = tb::var("u"); }, nothing,
       false},
      {"cut planes differ",
       [](PlotBase& b, Trees&) { b.oncutplane = 1, b.cutplanetree = tb::coord(3); },
       [](PlotBase& b, Trees&) { b.oncutplane = 1, b.cutplanetree = tb::sub(tb::coord(3), tb::num(1)); },
       false},
      {"paths equal",
       [](PlotBase& b, Trees&) { b.fromto = 1, b.fromtree = tb::num(0), b.totree = tb::num(1); },
       [](PlotBase& b, Trees&) { b.fromto = 1, b.fromtree = tb::num(0), b.totree = tb::num(1); },
       true},
      {"vector grid", [](PlotBase& b, Trees&) { b.vectors = 1; }, nothing, false},
      {"region colouring", [](PlotBase& b, Trees&) { b.byregion = 1; }, nothing, false},
      {"grid plot", [](PlotBase& b, Trees&) { b.gridplot = 1; }, nothing, false},
  };
}

TEST(PlotBaseShare, TableOfDomains) {
  for (const ShareCase& c : share_cases()) {
    // Declared before the list, so it is destroyed after it: the bases are gone by the time the
    // kept trees are freed.
    Trees trees;
    PlotBaseList list;
    PlotBase* lone = PlotBase::push(list, nullptr);
    // The odd point count gives the search an earlier base it has to pass over. It also makes
    // first the second entry, so a shared row must report base number 2, not 1.
    lone->npointx = 999;  // matches neither
    PlotBase* first = PlotBase::push(list, nullptr);
    // Both bases start from the same pbinit arguments, so the setups of the row are the sole
    // difference between them.
    first->pbinit(101, 1, TextLoc());
    c.first(*first, trees);
    // With first as the newest base and only lone before it there is nothing to merge with, so the
    // base comes back as it is.
    EXPECT_EQ(PlotBase::assign_plotbase(list), first) << c.name;
    PlotBase* second = PlotBase::push(list, nullptr);
    second->pbinit(101, 1, TextLoc());
    c.second(*second, trees);
    PlotBase* chosen = PlotBase::assign_plotbase(list);
    if (c.shared) {
      EXPECT_EQ(chosen, first) << c.name;
      // The list shrinks from three bases to two and first keeps its number. The second pointer is
      // not read in this branch, since its base has left the list.
      EXPECT_EQ(list.count, 2) << c.name;
      EXPECT_EQ(first->pbasenum, 2) << c.name;
    } else {
      EXPECT_EQ(chosen, second) << c.name;
      EXPECT_EQ(list.count, 3) << c.name;
    }
    // The list owns the coordinate arrays of the matrix case once: keep the test's trees out.
    for (int i = 1; i <= list.count; ++i)
      for (Tree* t : trees.held) {
        // A match is by address, so the distinct trees of the unshared matrix row, which were
        // never registered, stay with their bases.
        if (list[i]->xtree == t) list[i]->xtree = nullptr;
        if (list[i]->ytree == t) list[i]->ytree = nullptr;
      }
  }
}

TEST(PlotBaseShare, ALoneBaseIsReturnedAndSharedTreesSurviveTheMerge) {
  PlotBaseList list;
  PlotBase* only = PlotBase::push(list, nullptr);
  EXPECT_EQ(PlotBase::assign_plotbase(list), only);
  only->arraygrid = 1;
  only->xtree = tb::var("xs");
  PlotBase* twin = PlotBase::push(list, nullptr);
  twin->arraygrid = 1;
  // Neither base is given a y array, and the two still merge: one common x tree is enough for an
  // array grid. Dropping the twin must not free that tree, because the base that stays still
  // points to it.
  twin->xtree = only->xtree;  // the very same tree
  EXPECT_EQ(PlotBase::assign_plotbase(list), only);
  EXPECT_EQ(list.count, 1);
  EXPECT_EQ(tb::infix(only->xtree), "xs");  // still alive (the sanitizers check the memory)
  // Two kept bases holding one tree object: the list frees it once.
  PlotBase* other = PlotBase::push(list, nullptr);
  other->arraygrid = 1;
  // The differing point count blocks the merge, so two bases remain in the list with the same
  // xtree, which is the state the release has to cope with.
  other->npointx = 7;
  other->xtree = only->xtree;
  EXPECT_EQ(PlotBase::assign_plotbase(list), other);
  PlotBase::release(list);
}

}  // namespace
