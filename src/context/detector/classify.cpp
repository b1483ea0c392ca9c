#include "context/detector/classify.hpp"

#include <optional>
#include <string>

#include "context/detector/context_rules.hpp"
#include "context/unicode_lower.hpp"

namespace velmoria {
namespace {

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace

bool is_night_hour(int hour) {
  return hour < 6 || hour > 21;
}

bool night_exempt(std::string_view app_name, std::string_view window_title) {
  const std::string app = unicode_lower(app_name);
  const std::string title = unicode_lower(window_title);
  return contains(app, "terminal") || contains(app, "code") || contains(title, "github") ||
         contains(title, "pull request") || contains(app, "steam") || contains(app, "game");
}

ContextType classify(ContextDetector& detector, std::string_view app_name,
                     std::string_view window_title) {
  const std::optional<ContextType> exact =
      detector.app_contexts.with_lock([&](const AppContexts& contexts) {
        const auto found = contexts.find(std::string(app_name));
        return found == contexts.end() ? std::nullopt : std::optional(found->second);
      });
  if (exact) return *exact;

  if (const auto ruled = match_context_rules(window_title)) return *ruled;

  const std::string app = unicode_lower(app_name);
  const std::string title = unicode_lower(window_title);
  const std::optional<ContextType> loose = detector.app_contexts.with_lock(
      [&](const AppContexts& contexts) -> std::optional<ContextType> {
        for (const auto& [name, context] : contexts) {
          const std::string key = unicode_lower(name);
          if (contains(app, key) || contains(title, key)) return context;
        }
        return std::nullopt;
      });
  if (loose) return *loose;

  if (!is_night_hour(detector.local_hour())) return ContextType::Ambient;
  return night_exempt(app_name, window_title) ? ContextType::Ambient : ContextType::SleepPrep;
}

}  // namespace velmoria
