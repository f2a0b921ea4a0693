// The console's keyboard interruption: at each poll point of a job the main thread is asked
// for a pending key; "q" asks whether to end the job (and its batch).
#pragma once

class PDEData;

inline constexpr const char* terminate_question = "\nTerminate %s (Y/N)?";
inline constexpr const char* terminate_batch_question = "\nTerminate Batch run (Y/N)?";
inline constexpr const char* user_interrupt_line = "User Interrupt";

// The poll (PDEData::key_poll): raises category 101 when the user ends the job.
void console_key_poll(PDEData* problem);
