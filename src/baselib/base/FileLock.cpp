// Exclusive advisory file locks (flock), taken without waiting.
#include "base/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

int lock_file(const char* path) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return lock_unopenable;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return lock_held_elsewhere;
  }
  return fd;
}
