// The problem's equations as the script enters them: per equation its variable, kind, group
// kind, time-derivative flag and tree (owned). Stand-in for the symbolic analysis's equation
// list, holding only what the script front end records so far.
#pragma once

#include <cstdint>
#include <vector>

class Tree;

class EquationList {
public:
  struct Equation {
    int variable = 0;
    int kind = 1;        // 1 an equation of a variable, 3 a constraint
    int group_kind = 0;  // kind of the group the equation belongs to
    uint8_t special = 0; // a time derivative was called in it
    Tree* tree = nullptr;  // owned
  };
  EquationList() = default;
  ~EquationList();
  EquationList(const EquationList&) = delete;
  EquationList& operator=(const EquationList&) = delete;

  // Appends an equation for a variable and returns its number (from 1).
  int add(int variable, int kind);
  // Stores the equation's tree, freeing an older one.
  void set_tree(int number, Tree* tree);
  int count() const { return static_cast<int>(equations_.size()); }
  Equation& operator[](int number) { return equations_[number - 1]; }
  const Equation& operator[](int number) const { return equations_[number - 1]; }

private:
  std::vector<Equation> equations_;
};
