#include "commands/invoke_handler.hpp"

#include <glib.h>

#include "commands/command_table.hpp"

namespace velmoria {

bool invoke_handler(InvokeMessage message, StateRegistry& states) {
  // Every command starts here on the main thread, one at a time; their lock orders and the audio
  // and detector states rely on it.
  g_assert(g_main_context_is_owner(g_main_context_default()));
  const CommandRow* row = find_command(message.command);
  if (row == nullptr) return false;
  row->run(message, states);
  return true;
}

}  // namespace velmoria
