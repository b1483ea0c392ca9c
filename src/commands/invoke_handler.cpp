#include "commands/invoke_handler.hpp"

#include "commands/command_table.hpp"

namespace velmoria {

bool invoke_handler(InvokeMessage message, StateRegistry& states) {
  const CommandRow* row = find_command(message.command);
  if (row == nullptr) return false;
  row->run(message, states);
  return true;
}

}  // namespace velmoria
