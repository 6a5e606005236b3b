// measured_run RESULT COMMAND [ARG...]
//
// Runs COMMAND as a child and writes to the file RESULT its wall-clock seconds, its peak
// resident set in KiB and its CPU seconds (user and system), then exits with its exit status.
// The kernel counts, as a program's peak resident set, that of the process it replaced at
// exec too: a command started straight from a script's interpreter shows the interpreter's
// memory when its own is smaller. Started from this small process, it shows its own.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: measured_run RESULT COMMAND [ARG...]\n";
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (const int error = posix_spawnp(&child, argv[2], nullptr, nullptr, argv + 2, environ)) {
    std::cerr << "measured_run: cannot start " << argv[2] << ": " << std::strerror(error) << "\n";
    return 127;
  }
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("measured_run: wait4");
      return 127;
    }
  }
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  const auto cpu = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  std::ofstream result(argv[1], std::ios::trunc);
  result << seconds.count() << ' ' << usage.ru_maxrss << ' '
         << cpu(usage.ru_utime) + cpu(usage.ru_stime) << '\n';
  if (!result.flush()) {
    std::cerr << "measured_run: cannot write " << argv[1] << "\n";
    return 127;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}
