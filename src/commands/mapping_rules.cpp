/*
 * Decides which of the user's mapping rows, if any, applies to a foreground window. Stored rows
 * are turned once into rules with resolved enums and lower-cased patterns, kept in the
 * MappingRules cell, and matched against the lower-cased application name and title at each
 * detection. forget_mapping_rules empties the cell, which makes the next lookup read the database
 * again.
 */
#include "commands/mapping_rules.hpp"

#include "commands/storage_commands.hpp"
#include "context/unicode_lower.hpp"
#include "core/log.hpp"
#include "core/log_targets.hpp"

namespace velmoria {
namespace {

// Scans the enum values from 0 up to CONTEXT_TYPE_COUNT, so the enumerators must stay contiguous;
// the name must match context_type_name exactly, case included.
std::optional<ContextType> context_named(std::string_view name) {
  for (std::size_t i = 0; i < CONTEXT_TYPE_COUNT; ++i) {
    const auto context = static_cast<ContextType>(i);
    if (context_type_name(context) == name) return context;
  }
  return std::nullopt;
}

std::optional<BeatType> beat_named(std::string_view name) {
  for (std::size_t i = 0; i < BEAT_TYPE_COUNT; ++i) {
    const auto beat = static_cast<BeatType>(i);
    if (beat_type_name(beat) == name) return beat;
  }
  return std::nullopt;
}

std::optional<PatternType> pattern_type_named(std::string_view name) {
  if (name == "app") return PatternType::App;
  if (name == "window") return PatternType::Window;
  return std::nullopt;
}

std::vector<MappingRule> prepare_mapping_rules(const std::vector<ContextMapping>& rows) {
  std::vector<MappingRule> rules;
  for (const ContextMapping& row : rows) {
    const std::optional<PatternType> pattern_type = pattern_type_named(row.pattern_type);
    const std::optional<ContextType> context = context_named(row.context_type);
    const std::optional<BeatType> beat = beat_named(row.beat_type);
    // A row that is disabled or has an unresolved name is dropped alone; the others keep their
    // order, on which the first match depends.
    if (!row.enabled || !pattern_type || !context || !beat) continue;
    rules.push_back(MappingRule{*pattern_type, unicode_lower(row.pattern), *context,
                                ContextBeat{*beat, row.beat_frequency}});
  }
  return rules;
}

std::optional<std::string> lowered(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return unicode_lower(*text);
}

// Returns a pointer into `rules`, valid only while that vector is unchanged; mapping_for_window
// copies the rule before its lock ends.
const MappingRule* first_matching_rule(const std::vector<MappingRule>& rules,
                                       const std::optional<std::string>& lowered_app,
                                       const std::optional<std::string>& lowered_title) {
  for (const MappingRule& rule : rules) {
    const bool matches =
        rule.pattern_type == PatternType::App
            ? lowered_app && *lowered_app == rule.lowered_pattern
            : lowered_title && lowered_title->find(rule.lowered_pattern) != std::string::npos;
    if (matches) return &rule;
  }
  return nullptr;
}

}  // namespace

std::optional<MappingRule> mapping_for_window(MappingRules& mappings, StorageState& storage,
                                              const std::optional<std::string>& app_name,
                                              const std::optional<std::string>& window_title) {
  return mappings.rules.with_lock(
      [&](std::optional<std::vector<MappingRule>>& cached) -> std::optional<MappingRule> {
        if (!cached) {
          Result<std::vector<ContextMapping>> rows = get_mappings(storage);
          if (!rows) {
            log_warn(COMMANDS_LOG_TARGET, "Could not read context mappings: " + rows.error());
            return std::nullopt;
          }
          cached = prepare_mapping_rules(*rows);
        }
        // An empty list is a valid cache, unlike nullopt: a user without usable mappings costs one
        // database read, not one per detection.
        if (cached->empty()) return std::nullopt;
        const MappingRule* rule =
            first_matching_rule(*cached, lowered(app_name), lowered(window_title));
        if (rule == nullptr) return std::nullopt;
        return *rule;
      });
}

void forget_mapping_rules(MappingRules& mappings) {
  // Nullopt rather than an empty vector, since only nullopt makes mapping_for_window read the rows
  // again.
  mappings.rules.set(std::nullopt);
}

}  // namespace velmoria
