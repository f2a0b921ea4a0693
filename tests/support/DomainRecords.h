// Test helper: the boundary record lists of a domain wired to one Domain (the engine's own
// owner of them, domain/DomainRecords.h), as the mesh tests that need domain lookups use them.
#pragma once

#include "domain/DomainRecords.h"
