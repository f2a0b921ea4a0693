// The values of a job thread's state word and their names (the names go to the job log when
// timing is on).
#pragma once

enum PDEState : int {
  PDEStart = 0,
  PDEIdle = 1,
  PDENamed = 2,
  PDEDefined = 4,
  PDEParsed = 5,
  PDEGridded = 6,
  PDEAnalyzed = 7,
  PDESolved = 8,
  PDEEndStage = 9,
  PDEDone = 10,
  PDEStop = 11,
  PDEClose = 12,
  PDEEnded = 13,
  PDEBatchrun = 14,
};

// Values of the interrupt word.
enum PDEInterrupt : int {
  interrupt_run = 0,
  interrupt_pause = 1,
  interrupt_stop_test = 2,
  interrupt_close = 3,
  interrupt_halt = 4,
  interrupt_acknowledged = 5,
};

// Modes of PageStack::editmode.
enum EditMode : int {
  edit_stopped = 1,
  edit_parsed = 2,
  edit_defined = 4,
  edit_idle = 8,
};

// "PDEStart" ... "PDEBatchrun"; null for values that do no work.
const char* state_name(int state);
