// Loop creation, lookup by name, copying and the loop print.
#include "domain/Loop.h"


// Loops are addressed by index from 1, which leaves 0 free to mean "no edge" in add_edge and "no
// match" in find_loop_name. Both copy_loop forms go through new_loop, so a copy carries this
// list's owner and its own number, not those of the source.
int LoopList::new_loop() {
  const int n = add();
  (*this)[n].owner = owner;
  return n;
}

void LoopList::add_edge(int loop, int e) {
  Loop& l = (*this)[loop];
  if (e != 0 && l.edges.find(e) == 0) l.edges.push(e);
}

int LoopList::find_loop_name(const BString& name) const {
  for (int i = 1; i <= count; ++i) {
    const Loop& l = (*this)[i];
    if (l.name.length() > 0 && l.name.compare_nocase(name) == 0) return i;
  }
  return 0;
}

int LoopList::copy_loop(int source) { return copy_loop((*this)[source]); }

int LoopList::copy_loop(const Loop& s) {
  const int n = new_loop();
  Loop& l = (*this)[n];
  l.base_loop = s.base_loop;
  l.layer = s.layer;
  l.sheet = s.sheet;
  l.name = s.name;
  l.edges.copy(s.edges);
  return n;
}

void Loop::print(FILE* file, const char* label, int dimension) const {
  fprintf(file, "%dD Loop%5d %s has %4d Edges", dimension, number, label, edges.length);
  if (sheet > 0) fprintf(file, " on Sheet %3d", sheet);
  if (layer > 0) fprintf(file, " on Layer %3d", layer);
  if (name.length() > 0) fprintf(file, ", name=\"%s\"", name.c_str());
  fprintf(file, "\n%*s", 17, "");
  for (int i = 1; i <= edges.length; ++i) {
    fprintf(file, "%5d", edges[i]);
    // The second test stops a loop of exactly 10 or 20 edges from ending in an empty indented
    // line; 11 edges print as a row of 10 and a row of 1.
    if (i % 10 == 0 && i < edges.length) fprintf(file, "\n%*s", 17, "");
  }
  fprintf(file, "\n");
}
