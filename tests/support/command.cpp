/*
 * Runs a program by building a shell line that starts with exec and single-quotes each argument,
 * appends 2>&1 so standard error joins standard output, and reads the merged output through popen
 * until end of file. pclose then gives the exit status, or -1 when the program did not exit
 * normally; if popen fails the result keeps status -1 and empty output.
 */
#include "tests/support/command.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace arvel::testing {
namespace {

// One argument as the shell reads it back unchanged: in single quotes, each single quote
// written as '\''.
std::string quoted(const std::string& argument) {
  std::string out = "'";
  for (char c : argument) {
    if (c == '\'') {
      // For example, it's becomes 'it'\''s': close the quote, an escaped quote, reopen.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace

CommandResult run_command(const std::vector<std::string>& argv) {
  std::string line = "exec";
  for (const auto& argument : argv) line.append(" ").append(quoted(argument));
  line += " 2>&1";
  CommandResult result;
  FILE* pipe = popen(line.c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer;
  // The loop ends when fread returns 0, at end of output or on a read error.
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
    result.output.append(buffer.data(), n);
  }
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string describe(const CommandResult& result) {
  return "exit status " + std::to_string(result.status) + ", output:\n" + result.output;
}

}  // namespace arvel::testing
