#pragma once
// A process id for the stale-file tests: the id of a child that has ended.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace durazid::test {

// A process id that surely runs no process now: a child that has ended and been reaped.
inline pid_t endedProcessId() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

}  // namespace durazid::test
