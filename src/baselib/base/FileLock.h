// Exclusive advisory locks on whole files, which keep two runs from writing into one file:
// the file is opened (created when missing, never truncated) and stays locked for as long as
// the returned descriptor is open.
#pragma once

// What lock_file returns when it holds no lock.
enum FileLockFailure : int {
  lock_unopenable = -1,   // the file cannot be opened or created
  lock_held_elsewhere = -2,  // another open of the file (another run) holds its lock
};

// A descriptor of path (opened for writing, close-on-exec) that holds the file's lock, else
// one of the failures above. The caller closes it, which releases the lock.
int lock_file(const char* path);
