#pragma once

#include <glib.h>

#include <functional>
#include <future>
#include <utility>

namespace velmoria::testing {

// Runs `f` on the thread that runs GLib's default main context and waits for its result.
template <typename F>
auto on_main_thread(F f) -> decltype(f()) {
  using R = decltype(f());
  struct Job {
    F f;
    std::promise<R> done;
  };
  Job job{std::move(f), {}};
  auto future = job.done.get_future();
  g_main_context_invoke(
      nullptr,
      [](gpointer data) -> gboolean {
        auto* job = static_cast<Job*>(data);
        if constexpr (std::is_void_v<R>) {
          job->f();
          job->done.set_value();
        } else {
          job->done.set_value(job->f());
        }
        return G_SOURCE_REMOVE;
      },
      &job);
  return future.get();
}

}  // namespace velmoria::testing
