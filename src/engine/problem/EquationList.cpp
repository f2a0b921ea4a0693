// The script's equation records and their list: creation, definitions and release.
#include "problem/EquationList.h"

Equation::Equation(PDEData* problem) : problem(problem) {
  flag_vregions.name = "flag_vregions";
  flag_sregions.name = "flag_sregions";
  flag_faces.name = "flag_faces";
  flag_edges.name = "flag_edges";
}

// The tree and vector members free their own trees.
Equation::~Equation() {
  Free_Tree(&definition);
  Free_Tree(&time_galerkin);
  Free_Tree(&space_galerkin);
}

int EquationList::add(int kind) {
  // Slot 0 stays empty so that numbers index directly: the first add makes capacity 8 with 9
  // slots, the ninth 16 with 17. Resizing moves only the owning pointers, so an Equation* already
  // handed out stays valid.
  if (count >= capacity) {
    capacity += 8;
    equations.resize(static_cast<size_t>(capacity) + 1);
  }
  ++count;
  equations[count] = std::make_unique<Equation>(problem);
  equations[count]->number = count;
  equations[count]->kind = kind;
  return count;
}

void EquationList::set_tree(int number, Tree* tree) {
  Equation* e = (*this)[number];
  // The tree is taken over even when the number is unknown, so the caller must not use or free it
  // after the call.
  if (!e) {
    Free_Tree(&tree);
    return;
  }
  Free_Tree(&e->definition);
  e->definition = tree;
}

Tree* EquationList::get_tree(int number, int region) const {
  Equation* e = (*this)[number];
  if (!e) return nullptr;
  if (region == 0) return e->definition;
  // A region past the end of space_part gives null, as an unknown number does.
  return region <= e->space_part.length ? e->space_part[region] : nullptr;
}

void EquationList::release() {
  equations.clear();
  count = 0;
  capacity = 0;
}
