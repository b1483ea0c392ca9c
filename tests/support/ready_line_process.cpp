/*
 * Starts a program that shows it is ready by writing a line to an inherited descriptor, and
 * returns its pid with that line. The caller's function builds the arguments after the pipe
 * exists, because they contain the descriptor's number.
 */
#include "support/ready_line_process.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace velmoria::testing {

ReadyProcess start_ready_line_process(
    const std::function<std::vector<std::string>(const std::string& fd)>& command) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  const std::vector<std::string> args = command(std::to_string(pipe_fds[1]));
  std::vector<char*> argv;
  // The pointers refer to the strings in args, which must outlive the exec.
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  ReadyProcess started;
  started.pid = fork();
  if (started.pid < 0) {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    throw std::runtime_error("fork failed");
  }
  if (started.pid == 0) {
    close(pipe_fds[0]);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // With this copy open, a child that dies silently would leave the read below waiting forever.
  close(pipe_fds[1]);
  char c;
  while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') started.line += c;
  close(pipe_fds[0]);
  // A failed exec also ends here: the child's exit closes the pipe and the line stays empty.
  if (started.line.empty()) {
    kill(started.pid, SIGKILL);
    waitpid(started.pid, nullptr, 0);
    throw std::runtime_error(args.front() + " did not start");
  }
  return started;
}

void stop_process(pid_t pid) {
  // To kill, 0 means the caller's own process group and -1 nearly every process, so neither may
  // pass.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

}  // namespace velmoria::testing
