// Features a script can ask for that this version does not build, said in one wording:
// "<feature> is not built in this version." A stand-in whose value the answer depends on
// stops the run with it (a run error without the internal-error notice: nothing is wrong
// with the program or the script); an item that can be left out (a plot, a picture) is
// skipped with it as a note, once per item, and the run goes on to its other outputs.
#pragma once

#include <string>

class PDEData;
class RTException;

namespace NotBuilt {

// The common tail of every such text; keep in step with `raised`.
inline constexpr const char* tail = " is not built in this version";

// "<feature> is not built in this version<detail>." (detail, e.g. ": no .png file is
// written", goes before the full stop).
std::string text(const char* feature, const char* detail = "");

// Stops the run: the run error (category 1) "Error: <text>", with the caller's traceback.
[[noreturn]] void stop(const char* feature);

// True for an error `stop` raised. A handler that would place an error in the script or
// swallow it passes this one on unchanged, so it reaches the user once, as it was raised.
bool raised(const RTException& error);

// The note of a skipped item: `line` (a `text`) on the terminal of a console run and in the
// job log. Callers give it once per item.
void note(PDEData& problem, const std::string& line);

}  // namespace NotBuilt
