// Dependencies of parameter definitions: the direct sets, their closure, the regional flag
// carried along, the cycle check and the evaluation order.
#include <string>
#include <vector>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "problem/IDRecord.h"
#include "problem/Table.h"
#include "symbolic/Classifier.h"
#include "symbolic/Modifier.h"
#include "symbolic/Parameter.h"

using namespace treeop;

void Parameter::mark_dependencies(const Tree* tree, NVector& set) const {
  if (!tree) return;
  int p = 0;
  if ((tree->op == param || tree->op == stageparam) && tree->index >= 1) {
    p = tree->index;
  } else if (tree->op == tableval) {
    if (const Table* t = table(tree->index)) {
      for (int k = 2; k >= 0 && !p; --k)
        if (t->args[k] > 100) p = t->args[k] - 100;
    }
  }
  if (p) {
    set.insert_sorted(p);
    if (const ParamDef* d = entry(p)) set.merge_sorted(d->dependencies);
  }
  for (int k = 1; k <= tree->nleaf; ++k) mark_dependencies(tree->child(k), set);
}

void Parameter::get_modifier(Tree* tree, NVector& set, int a, int p, int row, int column) {
  if (!tree) return;
  auto self_reference = [&] {
    self_region = a;
    self_param = p;
    self_at_region = scan_region_;
    self_at_layer = scan_layer_;
  };
  switch (tree->op) {
    case arrayref: case matrixref: case farrayref: case param: case stageparam: case function:
      if (tree->index == p) {
        self_reference();
        return;
      }
      set.insert_sorted(tree->index);
      break;
    case tableval:
      if (const Table* t = table(tree->index))
        for (int k = 0; k < 3; ++k)
          if (t->args[k] > 100) set.insert_sorted(t->args[k] - 100);
      break;
    case arrayix:
    case matrixix:
      if (tree->index != p) {
        set.insert_sorted(tree->index);
        break;
      }
      {
        if (!modifier) modifier = std::make_unique<Modifier>(problem);
        const int wanted[2] = {row, column};
        const int n = tree->op == matrixix ? 2 : 1;
        for (int k = 1; k <= n; ++k) {
          Tree*& index = tree->child(k);
          if (Classifier::classify_rhs(*modifier, index) != Constex) {
            self_reference();
            return;
          }
          const int element = static_cast<int>(modifier->constize(index, index->where.text_loc()));
          if (element == wanted[k - 1]) {
            self_reference();
            return;
          }
        }
      }
      break;
    default:
      break;
  }
  for (int k = 1; k <= tree->nleaf; ++k) get_modifier(tree->child(k), set, a, p, 0, 0);
}

int Parameter::param_dependencies() {
  TRACE_ROUTINE("Parameter::param_dependencies");
  self_region = self_param = self_at_region = self_at_layer = 0;
  scan_region_ = scan_layer_ = 0;
  // Direct dependencies.
  for (int p = 1; p <= count; ++p) {
    ParamDef& d = *entries[p - 1];
    d.dependencies.length = 0;
    const int kind = d.symbol ? d.symbol->kind : 0;
    if (kind == ArrayKind) {
      get_modifier(d.global, d.dependencies, 0, p, 0, 0);
      for (int k = 1; k <= d.elements.length; ++k)
        get_modifier(d.elements[k], d.dependencies, 0, p, k, 0);
    } else if (kind == MatrixKind) {
      get_modifier(d.global, d.dependencies, 0, p, 0, 0);
      for (int i = 1; i <= d.matrix.length; ++i)
        for (int j = 1; j <= d.matrix[i].length; ++j)
          get_modifier(d.matrix[i][j], d.dependencies, 0, p, i, j);
    } else if (d.global) {
      get_modifier(d.global, d.dependencies, 0, p, 0, 0);
      if (d.regional) {
        for (int r = 1; r <= d.by_region.length; ++r) {
          scan_region_ = r;
          get_modifier(d.by_region[r], d.dependencies, r, p, 0, 0);
        }
        scan_region_ = 0;
        for (int l = 1; l <= d.by_layer.length; ++l) {
          scan_layer_ = l;
          get_modifier(d.by_layer[l], d.dependencies, l, p, 0, 0);
        }
        for (int l = 1; l <= d.by_layer_region.length; ++l)
          for (int r = 1; r <= d.by_layer_region[l].length; ++r) {
            scan_layer_ = l;
            scan_region_ = r;
            get_modifier(d.by_layer_region[l][r], d.dependencies, l, p, 0, 0);
          }
        scan_region_ = scan_layer_ = 0;
      }
    }
  }
  // Closure: passes until no set grows.
  for (bool grew = true; grew;) {
    grew = false;
    for (int p = 1; p <= count; ++p) {
      NVector& set = entries[p - 1]->dependencies;
      for (int i = 1; i <= set.length; ++i) {
        const ParamDef* d = entry(set.data[i]);
        if (!d) continue;
        const int before = set.length;
        set.merge_sorted(d->dependencies);
        if (set.length != before) grew = true;
      }
    }
  }
  // Regional flags and cycles.
  for (int p = 1; p <= count; ++p) {
    ParamDef& d = *entries[p - 1];
    for (int i = 1; i <= d.dependencies.length; ++i) {
      const int q = d.dependencies.data[i];
      const ParamDef* dq = entry(q);
      if (dq && dq->regional) d.regional = 1;
      if (q != p) continue;
      std::string text = std::string("Recursive definition of ") + d.name() + "\n";
      for (int j = 1; j <= i; ++j) {
        const ParamDef* member = entry(d.dependencies.data[j]);
        text.append("->").append(member ? member->name() : "").append("\n");
      }
      ThreadRecord* record = find_thread_record(-1);
      if (record->log_file) fprintf(record->log_file, "%s\n", text.c_str());
      Parse_Error(d.global, text.c_str());
    }
  }
  // Evaluation order: every parameter after those it depends on.
  order.resize(count, count);
  std::vector<int> position(count + 1);
  for (int p = 1; p <= count; ++p) {
    order.data[p] = static_cast<uint16_t>(p);
    position[p] = p;
  }
  for (int i = 1; i < count; ++i) {
    std::vector<int> tried;
    for (;;) {
      const int q = order.data[i];
      tried.push_back(q);
      const NVector& set = entries[q - 1]->dependencies;
      int d = 0;
      for (int k = 1; k <= set.length && !d; ++k)
        if (set.data[k] <= count && position[set.data[k]] > i) d = set.data[k];
      if (!d) break;
      for (int t : tried)
        if (t == d) Parse_Error(entries[q - 1]->global, "Unable to order parameters.");
      const int pd = position[d];
      order.data[i] = static_cast<uint16_t>(d);
      order.data[pd] = static_cast<uint16_t>(q);
      position[d] = i;
      position[q] = pd;
    }
  }
  return self_param ? self_region * 65536 + self_param : 0;
}
