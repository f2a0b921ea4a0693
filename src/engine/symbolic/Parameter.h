// The parameter table: every named definition of a script (parameters, user functions,
// arrays, matrices, points, staged values) with its global, regional and layer definitions,
// the locked definitions the analysis stores per compartment, and array and matrix
// elements. It answers which tree defines a parameter where, computes and orders the
// dependencies, rejects circular definitions and writes the parameter listings.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/BString.h"
#include "expr/TreeVector.h"
#include "problem/TableList.h"
#include "vector/NVector.h"

class IDRecord;
class Modifier;
class PDEData;
class Table;
class Tree;

class ParamDef {
public:
  ParamDef() = default;
  ~ParamDef();
  ParamDef(const ParamDef&) = delete;
  ParamDef& operator=(const ParamDef&) = delete;

  BString text;
  Tree* global = nullptr;         // owned
  Tree* locked_global = nullptr;  // owned
  int32_t valclass = 9;           // Unknown when new
  uint8_t regional = 0;
  uint8_t layered = 0;
  uint8_t used = 0;
  uint8_t individual = 0;
  uint8_t locked = 0;
  uint8_t constant_elements = 0;
  uint8_t optimizer = 0;
  uint8_t movable = 0;
  int32_t number = 0;
  int32_t locked_regions = 0;
  int32_t node_tag = 0;
  // Ascending set of the parameters its definitions name directly; what it depends on
  // through them is Parameter::closed_dependencies.
  NVector direct_dependencies;
  IDRecord* symbol = nullptr;
  treeVECTOR by_region;
  treeVECTOR by_layer;
  treeVECTOR2 by_layer_region;  // [layer][region]
  treeVECTOR locked_by_compartment;
  treeVECTOR elements;
  treeVECTOR2 elements_by_region;  // [region][element]
  treeVECTOR2 matrix;              // [row][column]
  treeVECTOR3 matrix_by_region;    // [region][row][column]
  // The value class the classifier last found for one of this entry's definition trees, in
  // one classifying context, so a definition that many others use is classified once.
  const Tree* class_tree = nullptr;
  int32_t class_compartment = 0;
  int32_t class_stage = 0;
  int32_t class_context = 0;
  uint32_t class_epoch = 0;
  int32_t class_value = 0;
  // Set once the classifier has looked this entry up: from then on a change to any of its
  // definitions can change classes remembered for other entries.
  uint8_t class_looked_up = 0;

  const char* name() const;
};

// What a remembered value class holds for: the definition tree and the context that chose it.
struct ValueClassKey {
  const Tree* tree = nullptr;
  int compartment = 0;
  int stage = 0;
  int context = 0;  // the basis class and the problem switches the classes read
};

class Parameter {
public:
  explicit Parameter(PDEData* problem = nullptr);
  ~Parameter();
  Parameter(const Parameter&) = delete;
  Parameter& operator=(const Parameter&) = delete;

  int add(IDRecord* symbol);
  // Stores a definition (region and layer 0: the global one); true when one was replaced.
  bool define(int parameter, int region, int layer, Tree* tree);
  void store_locked(int parameter, int compartment, Tree* tree);
  Tree* get_definition(int parameter, int region, int layer) const;
  Tree* compartment_definition(int parameter, int compartment) const;
  int is_global_only(int parameter) const;
  // Adds every parameter the tree refers to, with its dependencies, to the ascending set.
  void mark_dependencies(const Tree* tree, NVector& set) const;
  // Adds to the ascending set every parameter p depends on, directly or through others (p
  // itself only when it lies on a loop).
  void closed_dependencies(int p, NVector& set) const;
  // Direct dependencies of one definition a (region or layer) of parameter p into set.
  void get_modifier(Tree* tree, NVector& set, int a, int p, int row, int column);
  // Dependencies, regional flags, the cycle check and the evaluation order; returns the
  // last self-reference packed as region-or-layer * 65536 + parameter, 0 when none.
  int param_dependencies();

  void print_entry(const ParamDef* entry, FILE* file, int width, bool elements) const;
  void summarize(FILE* file, bool details) const;
  void list_names(FILE* file, int parameter, int indent, int& counter) const;
  // Every compartment definition drawn sideways.
  void print_definitions(FILE* file) const;
  // Node counts and memory of every definition.
  void summarize_complexity(FILE* file) const;
  void release();

  // The value class remembered for parameter p under the key, false when none holds. Every
  // look-up marks the entry as used by the classifier, whether or not it has a definition.
  bool recalled_value_class(int p, const ValueClassKey& key, int& value_class);
  void remember_value_class(int p, const ValueClassKey& key, int value_class);
  // Drops every remembered value class (a definition the classifier has read changed).
  void forget_value_classes() { ++class_epoch_; }

  ParamDef* entry(int parameter) const;
  // The table record of a Table Value index, null when absent.
  Table* table(int index) const;

  int count = 0;
  int capacity = 0;
  int self_region = 0;
  int self_param = 0;
  // Where the last self-reference was found, region and layer kept apart (0: none), so the
  // error can point at that very definition.
  int self_at_region = 0;
  int self_at_layer = 0;
  int name_width = 0;
  std::vector<std::unique_ptr<ParamDef>> entries;  // entries[p - 1] is parameter p
  TableList tables;                                // the problem's data tables
  NVector order;
  NVector used;
  NVector surface_params;  // parameters that extrusion surface functions read
  std::unique_ptr<Modifier> modifier;
  PDEData* problem = nullptr;

private:
  ParamDef& checked(int parameter) const;
  // The searches through the direct sets. A search marks the entries it has entered with
  // the current epoch; only the job thread runs them (analysis), so one mark table serves.
  void begin_reach() const;
  void reach(int p, std::vector<int>& found) const;
  void collect_references(const Tree* tree, std::vector<int>& found) const;
  // The members found (any order, repeats) join the ascending set.
  static void merge_members(std::vector<int>& found, NVector& set);
  // Raises the loop through p with its chain.
  [[noreturn]] void report_loop(int p);
  mutable std::vector<uint32_t> reach_mark_;
  mutable uint32_t reach_epoch_ = 0;
  int scan_region_ = 0, scan_layer_ = 0;  // the definition get_modifier is reading
  uint32_t class_epoch_ = 1;              // remembered classes of older epochs are stale
  // A change to a definition of p: remembered classes may read it once p has been looked up.
  void definition_changed(ParamDef& p) {
    if (p.class_looked_up) forget_value_classes();
  }
};
