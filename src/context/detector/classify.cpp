#include "context/detector/classify.hpp"

#include <bitset>
#include <optional>
#include <string>

#include "context/detector/context_rules.hpp"
#include "context/unicode_lower.hpp"
#include "core/ascii_case.hpp"

namespace velmoria {
namespace {

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool is_ascii(char c) {
  return static_cast<unsigned char>(c) < 0x80;
}

bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (!is_ascii(c)) return false;
  }
  return true;
}

// A lower-cased text for the loose step. It notes which byte pairs occur in it, so that most of
// the 145 keys are ruled out by one bit test instead of a search.
class LoweredText {
 public:
  explicit LoweredText(std::string_view text) : text_(unicode_lower(text)) {
    for (std::size_t i = 0; i + 1 < text_.size(); ++i)
      pairs_.set(pair_slot(text_[i], text_[i + 1]));
  }

  // Whether the text contains the lower-cased key. An ASCII key lower-cases to ASCII, so it is
  // compared letter by letter instead of being lower-cased into a new text on every call.
  bool contains_key(std::string_view key) const {
    // A key that begins with two ASCII letters begins with them lower-cased, whatever follows.
    if (key.size() >= 2 && is_ascii(key[0]) && is_ascii(key[1]) &&
        !pairs_.test(pair_slot(ascii_lower(key[0]), ascii_lower(key[1])))) {
      return false;
    }
    if (!is_ascii(key)) return contains(text_, unicode_lower(key));
    if (key.empty()) return true;
    const char first = ascii_lower(key.front());
    for (std::size_t at = text_.find(first);
         at != std::string::npos && key.size() <= text_.size() - at;
         at = text_.find(first, at + 1)) {
      std::size_t i = 1;
      while (i < key.size() && text_[at + i] == ascii_lower(key[i])) ++i;
      if (i == key.size()) return true;
    }
    return false;
  }

 private:
  static constexpr std::size_t PAIR_SLOTS = 1024;
  static std::size_t pair_slot(char a, char b) {
    return ((static_cast<unsigned char>(a) << 5) ^ static_cast<unsigned char>(b)) % PAIR_SLOTS;
  }

  std::string text_;
  std::bitset<PAIR_SLOTS> pairs_;
};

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

  const LoweredText app(app_name);
  const LoweredText title(window_title);
  const std::optional<ContextType> loose = detector.app_contexts.with_lock(
      [&](const AppContexts& contexts) -> std::optional<ContextType> {
        for (const auto& [name, context] : contexts) {
          if (app.contains_key(name) || title.contains_key(name)) return context;
        }
        return std::nullopt;
      });
  if (loose) return *loose;

  if (!is_night_hour(detector.local_hour())) return ContextType::Ambient;
  return night_exempt(app_name, window_title) ? ContextType::Ambient : ContextType::SleepPrep;
}

}  // namespace velmoria
