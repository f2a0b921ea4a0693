// Varnoke8: the desktop program.
#include <wx/app.h>
#include <wx/log.h>

#include "shell/Varnoke.h"

wxIMPLEMENT_APP_NO_MAIN(wxw::Varnoke);

int main(int argc, char** argv) {
  // Both settings are made before wxEntry, which creates the application and runs it to its end.
  wxDisableAsserts();
  wxLog::SetLogLevel(wxLOG_Info);
  return wxEntry(argc, argv);
}
