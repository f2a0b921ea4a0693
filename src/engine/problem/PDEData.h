// The per-job problem record, passed to nearly every engine routine. This header only names
// the record and what it owns, so that a lower header takes `class PDEData;` and the record
// never drags meshes, matrices or plots into every file; the record's own fields are declared
// here as the engine's subsystems come to need them.
#pragma once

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
