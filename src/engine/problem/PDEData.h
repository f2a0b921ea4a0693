// The per-job problem record, passed to nearly every engine routine. This header only names
// the record and what it owns, so that a lower header takes `class PDEData;` and the record
// never drags meshes, matrices or plots into every file; the record's own fields are declared
// here as the engine's subsystems come to need them.
#pragma once

#include <cstdint>

class PDEData;

// What the problem record owns, for headers that hold pointers or references to them.
class Formulas;       // the analysed equations, boundary conditions and plot expressions
class Metric;         // the coordinate metric of the problem's coordinate system
class SolverStrategy; // the iterative solver's choices and limits
class Domain;         // the problem domain (regions, boundaries, layers)
class PDESymTable;    // the script's symbol table
class Evaluator;      // the main expression evaluator
class CompMesh;       // the computational mesh
class Plot;           // one plot or export request
class RANTABLE;       // the job's random-number table
class FitList;        // the FIT, integral and global items
class Transfer;       // data read from transfer files

class PDEData {
public:
  // ---- What the symbolic analysis reads and writes (rewriting context, classifier,
  // parameter table and searches).
  Formulas* formulas = nullptr;    // the analysis record with its parameter table
  Evaluator* evaluator = nullptr;  // the main evaluator
  FitList* fits = nullptr;         // items numbered from 1
  Transfer* transfer = nullptr;    // transfer data, when a transfer file was read
  int dimension = 2;               // space dimension, 1, 2 or 3
  uint8_t complex_eigenvalues = 0; // the eigenvalue solver produced complex eigenvalues
  // Selectors set by SELECT statements.
  uint8_t DONTSIMPLIFY = 0;
  uint8_t DOMULMUL = 1;
  uint8_t DODIVDIV = 0;
  uint8_t MOVING = 0;
};
