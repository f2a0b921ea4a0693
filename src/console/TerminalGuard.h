// Keeps the terminal usable: the keyboard poll switches standard input out of line mode for
// an instant, so the mode at start-up is saved and put back when SIGINT, SIGTERM or SIGHUP
// ends the program there; the unfinished result files are removed then too.
#pragma once

// Saves the terminal mode of standard input (when it is a terminal) and installs the
// handlers; they restore the mode, remove the temporaries of the outputs still open and then
// end the process with the signal's default action.
void guard_terminal();
// Puts the saved mode back (nothing when none was saved).
void restore_terminal();
