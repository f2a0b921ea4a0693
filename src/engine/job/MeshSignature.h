// The signature kept beside a saved initial mesh: what the mesh was generated from (the
// script's text, which holds the domain and the mesh controls, the table files it read, and
// the command line's definitions). A later run re-reads the saved mesh only while the
// signature still matches, so an edited geometry is never meshed with the old mesh.
#pragma once

#include <string>

#include "base/BString.h"

class PDEData;

namespace MeshSignature {
// "<dump path>.sig".
BString path_of(const BString& dump);
// The signature text of the problem as it is now.
std::string of(const PDEData& problem);
// True when the dump's signature file exists and equals the problem's signature.
bool matches(const PDEData& problem, const BString& dump);
// Writes the problem's signature beside the dump (whole or not at all).
void write(const PDEData& problem, const BString& dump);
}  // namespace MeshSignature
