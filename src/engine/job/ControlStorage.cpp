// Releases what the stage actions make for the problem record (see StageRelease in
// problem/PDEData.h): its mesh, evaluator and solution storage.
#include "eval/SolutionSet.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"

void StageRelease::operator()(CompMesh* mesh) const { delete mesh; }
void StageRelease::operator()(Evaluator* evaluator) const { delete evaluator; }
void StageRelease::operator()(SolutionSet* set) const { delete set; }
void StageRelease::operator()(SolutionSetList* list) const { delete list; }
