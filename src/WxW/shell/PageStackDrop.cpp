// Dropped files go to the notebook's drop operation in the order given.
#include "shell/PageStackDrop.h"

#include <string>
#include <vector>

#include "shell/PageStack.h"

namespace wxw {

bool PageStackDrop::OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) {
  PageStack* stack = notebook();
  if (!stack) return false;
  std::vector<std::string> paths;
  for (const wxString& name : names) paths.emplace_back(name.utf8_str());
  return stack->drop_files(paths);
}

}  // namespace wxw
