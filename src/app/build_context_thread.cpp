/*
 * Runs the context build on a pthread with an explicitly set stack size and passes data both ways
 * through one job on the caller's stack. The outer result tells whether the thread could be
 * started, the inner one whether the build succeeded.
 */
#include "app/build_context_thread.hpp"

#include <pthread.h>

#include "config/build_context.hpp"
#include "core/errno_text.hpp"

namespace velmoria {
namespace {

struct ContextJob {
  AssetTable assets;
  Result<AppContext> context = failure("not built");
};

void* run_job(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  try {
    job->context = build_context(job->assets);
  } catch (const std::exception& error) {
    // An exception leaving a thread's start function would terminate the process, so it becomes
    // the inner failure.
    job->context = failure(error.what());
  }
  return nullptr;
}

}  // namespace

Result<Result<AppContext>> build_context_on_thread(AssetTable assets) {
  ContextJob job{assets};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int status = pthread_attr_setstacksize(&attributes, CONTEXT_THREAD_STACK_BYTES);
  pthread_t thread;
  if (status == 0) status = pthread_create(&thread, &attributes, run_job, &job);
  pthread_attr_destroy(&attributes);
  if (status != 0) return failure(errno_text(status));
  // The thread writes into job, so the join must come before job is read or goes out of scope.
  pthread_join(thread, nullptr);
  return std::move(job.context);
}

}  // namespace velmoria
