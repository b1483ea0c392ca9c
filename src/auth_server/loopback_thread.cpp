/*
 * Runs the callback server on its own thread and ends it through an eventfd, which is created
 * before the thread that borrows it and closed after the join.
 */
#include "auth_server/loopback_thread.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>

#include "core/errno_text.hpp"

namespace velmoria {

Result<LoopbackThread> LoopbackThread::start(SharedLoopback shared, UniqueFd listener,
                                             LoopbackLimits limits) {
  LoopbackThread owned;
  owned.wake_fd_ = UniqueFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!owned.wake_fd_.valid()) return failure("eventfd: " + errno_text(errno));
  try {
    // The thread keeps only the descriptor's number, which stays the same when `owned` is moved to
    // the caller.
    owned.thread_ = std::thread(run_loopback_server, std::move(shared), std::move(listener),
                                owned.wake_fd_.get(), limits);
  } catch (const std::system_error& error) {
    // The listener went with the thread's arguments and is closed.
    return failure(std::string("spawn thread: ") + error.what());
  }
  return owned;
}

LoopbackThread::~LoopbackThread() {
  // A moved-from object has no thread to wake.
  if (!thread_.joinable()) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake_fd_.get(), &one, sizeof one);
  thread_.join();
}

}  // namespace velmoria
