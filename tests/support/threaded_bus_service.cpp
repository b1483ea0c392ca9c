#include "support/threaded_bus_service.hpp"

#include "support/dbus_session.hpp"

namespace velmoria::testing {
namespace {

void on_name_acquired(GDBusConnection*, const gchar*, gpointer data) {
  static_cast<ThreadedBusService*>(data)->name_acquired();
}

}  // namespace

ThreadedBusService::ThreadedBusService(const std::string& bus_address, const BusObject& object)
    : context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)) {
  // Method calls and name callbacks are dispatched to the context that is the thread's default
  // when they are registered.
  g_main_context_push_thread_default(context_);
  try {
    connection_ = connect_to_bus(bus_address);
  } catch (...) {
    g_main_context_pop_thread_default(context_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
    throw;
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(object.introspection, nullptr);
  object_id_ = g_dbus_connection_register_object(connection_, object.path, node->interfaces[0],
                                                 object.vtable, object.user_data, nullptr, nullptr);
  g_dbus_node_info_unref(node);
  // Queued behind an owner that is still leaving (the service of an earlier test).
  owner_id_ = g_bus_own_name_on_connection(connection_, object.name, G_BUS_NAME_OWNER_FLAGS_NONE,
                                           on_name_acquired, nullptr, this, nullptr);
  g_main_context_pop_thread_default(context_);

  thread_ = std::thread([this] {
    g_main_context_push_thread_default(context_);
    g_main_loop_run(loop_);
    g_main_context_pop_thread_default(context_);
  });
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait_for(lock, std::chrono::seconds(10), [this] { return owned_; });
}

ThreadedBusService::~ThreadedBusService() {
  stop();
  g_bus_unown_name(owner_id_);
  g_dbus_connection_unregister_object(connection_, object_id_);
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
  g_object_unref(connection_);
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

void ThreadedBusService::stop() {
  if (!thread_.joinable()) return;
  // Through the loop's own context: a quit before the loop has begun to run would be lost.
  g_main_context_invoke(
      context_,
      [](gpointer loop) {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      loop_);
  thread_.join();
}

bool ThreadedBusService::owns_name() {
  std::lock_guard<std::mutex> lock(mutex_);
  return owned_;
}

void ThreadedBusService::name_acquired() {
  std::lock_guard<std::mutex> lock(mutex_);
  owned_ = true;
  changed_.notify_all();
}

}  // namespace velmoria::testing
