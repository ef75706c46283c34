// Runs one program and records its wall time, CPU time and peak resident
// memory (what a Python parent cannot measure exactly: its own memory would
// count as the child's peak when the child is forked from it).
//
//   bench_run <result_file> <program> [args...]
//
// Writes "wall_seconds user_seconds system_seconds max_rss_kb" to
// result_file and exits with the program's exit status (128 + signal when it
// was killed, 127 when it could not be started).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_run <result_file> <program> [args...]\n");
    return 2;
  }
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) return 127;
  if (pid == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  struct rusage ru;
  if (wait4(pid, &status, 0, &ru) < 0) return 127;
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  FILE* f = std::fopen(argv[1], "w");
  if (!f) return 127;
  std::fprintf(f, "%.6f %.6f %.6f %ld\n", wall, ru.ru_utime.tv_sec + ru.ru_utime.tv_usec * 1e-6,
               ru.ru_stime.tv_sec + ru.ru_stime.tv_usec * 1e-6, ru.ru_maxrss);
  std::fclose(f);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 127;
}
