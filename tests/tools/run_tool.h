#pragma once
// Runs a command line through the shell and collects its standard output.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace talvor::test {

struct ToolRun {
  int status;  // exit status; -1 when it did not exit normally
  std::string out;
};

inline ToolRun run_tool(const std::string& command) {
  ToolRun r{-1, {}};
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) r.out += buf;
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

}  // namespace talvor::test
