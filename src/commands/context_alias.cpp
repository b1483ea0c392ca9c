/*
 * Turns a lower-cased word into the context it stands for by walking a fixed table of pairs.
 * Several words may lead to the same context, and a word missing from the table gives nullopt,
 * which set_manual_override turns into its "Unknown" failure.
 */
#include "commands/context_alias.hpp"

#include <utility>

namespace velmoria {

std::optional<ContextType> context_from_alias(std::string_view lowered) {
  static constexpr std::pair<std::string_view, ContextType> ALIASES[] = {
      {"coding", ContextType::Coding},
      {"writing", ContextType::Writing},
      {"creative", ContextType::Creative},
      {"video", ContextType::PassiveWatch},
      {"passivewatch", ContextType::PassiveWatch},
      {"comm", ContextType::Communication},
      {"email", ContextType::Communication},
      {"communication", ContextType::Communication},
      {"meeting", ContextType::Meeting},
      {"relax", ContextType::Relaxation},
      {"relaxation", ContextType::Relaxation},
      {"meditation", ContextType::Relaxation},
      {"music", ContextType::Music},
      {"sleep", ContextType::SleepPrep},
      {"sleepprep", ContextType::SleepPrep},
      {"game", ContextType::Gaming},
      {"gaming", ContextType::Gaming},
      {"ambient", ContextType::Ambient},
      {"default", ContextType::Ambient},
  };
  // The comparison is exact, so the caller lowers the text first: "email" gives Communication,
  // "Email" gives nothing.
  for (const auto& [alias, context] : ALIASES) {
    if (alias == lowered) return context;
  }
  return std::nullopt;
}

}  // namespace velmoria
