// Several processes doing the same thing at the same moment, for first-start races: each child is forked, waits
// for one shared start signal, runs `body` and hands its text back through a pipe. Fork before any thread of the
// test runs, so a child starts with a clean copy of one thread.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace cadence::testing {

// What each of `count` processes' `body` returned, in child order; a child that failed to report gives
// "<child failed>".
inline std::vector<std::string> run_at_once(int count, const std::function<std::string()>& body) {
  int start[2];
  if (::pipe(start) != 0) return {};
  std::vector<pid_t> children;
  std::vector<int> answers;
  std::fflush(nullptr);
  for (int i = 0; i < count; ++i) {
    int answer[2];
    if (::pipe(answer) != 0) break;
    pid_t child = ::fork();
    if (child == 0) {
      ::close(start[1]);
      ::close(answer[0]);
      char go;
      // Every child blocks here until the parent closes its end: they all start together.
      while (::read(start[0], &go, 1) > 0) {
      }
      std::string text = body();
      ssize_t written = ::write(answer[1], text.data(), text.size());
      // Leave without the test framework's exit handlers, which belong to the parent.
      ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    ::close(answer[1]);
    children.push_back(child);
    answers.push_back(answer[0]);
  }
  ::close(start[0]);
  ::close(start[1]);
  std::vector<std::string> out;
  for (size_t i = 0; i < children.size(); ++i) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(answers[i], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    ::close(answers[i]);
    int status = 0;
    ::waitpid(children[i], &status, 0);
    out.push_back(WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "<child failed>");
  }
  return out;
}

}  // namespace cadence::testing
