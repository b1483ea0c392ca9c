/*
 * Runs an executable as a child process and watches it through its output files and exit status.
 * The constructor builds the environment before forking, and the child redirects its output and
 * then executes the program. Both waits poll running(), which reaps the child and stores its
 * status, and the destructor kills a child that is still running.
 */
#include "program.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "support/temp_dir.hpp"

extern char** environ;

namespace velmoria::testing {

Program::Program(const std::filesystem::path& executable,
                 const std::map<std::string, std::string>& env,
                 const std::filesystem::path& output_dir, const std::function<void()>& before_exec)
    : out_path_(output_dir / "stdout.txt"), err_path_(output_dir / "stderr.txt") {
  std::map<std::string, std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    auto equals = text.find('=');
    // Splits at the first equals sign, so "A=b=c" gives the name A and the value "b=c".
    if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : env) {
    if (value.empty()) {
      merged.erase(name);
    } else {
      merged[name] = value;
    }
  }
  std::vector<std::string> texts;
  for (const auto& [name, value] : merged) texts.push_back(name + "=" + value);
  std::vector<char*> envp;
  // Pointers are taken only once texts is complete, because growing the vector could move the
  // strings.
  for (auto& text : texts) envp.push_back(text.data());
  envp.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    int out = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    // A process group of its own lets the destructor's kill(-pid_) reach the program's descendants
    // too.
    setpgid(0, 0);
    if (before_exec) before_exec();
    execle(executable.c_str(), executable.c_str(), "--ignored-argument",
           static_cast<char*>(nullptr), envp.data());
    // Reached only if execle fails. _exit skips the exit handlers and stream buffers copied from
    // the parent.
    _exit(127);
  }
}

Program::~Program() {
  if (running()) {
    kill(-pid_, SIGKILL);
    // Covers a child that has not yet reached setpgid and so has no group to signal.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::string Program::out() const {
  return read_file(out_path_);
}
std::string Program::err() const {
  return read_file(err_path_);
}

bool Program::running() {
  // A reaped child must not be waited for again, so the stored status answers from then on.
  if (status_ || pid_ <= 0) return false;
  int status = 0;
  pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == 0) return true;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return false;
}

bool Program::wait_for_output(const std::string& text, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (out().find(text) != std::string::npos) return true;
    // Reads again because the program may have written the text between the first read and its
    // end.
    if (!running()) return out().find(text) != std::string::npos;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::optional<int> Program::wait_for_exit(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (running() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (running()) return std::nullopt;
  // running() stores -1 for an end by signal.
  if (*status_ < 0) return std::nullopt;
  return status_;
}

}  // namespace velmoria::testing
