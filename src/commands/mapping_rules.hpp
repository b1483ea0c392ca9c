#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/context_profiles.hpp"
#include "core/cell.hpp"
#include "core/types.hpp"

namespace velmoria {

struct StorageState;

enum class PatternType { App, Window };

// One enabled mapping row, ready for matching: its pattern lower-cased, its names resolved.
struct MappingRule {
  PatternType pattern_type = PatternType::App;
  std::string lowered_pattern;
  ContextType context_type = ContextType::Ambient;
  ContextBeat beat{BeatType::Alpha, 10.0f};
};

// The managed state (key `mappings`) that keeps the user's mappings ready for each detection.
// Empty until the first detection reads them, and emptied again by every saved or deleted
// mapping, so that a change applies at the next detection.
struct MappingRules {
  Cell<std::optional<std::vector<MappingRule>>> rules;
};

// The first enabled mapping that matches the window, in the order of get_mappings: `app` when
// the application name equals the pattern, `window` when the title contains it, both ignoring
// case. A name or title that was not read (none) matches nothing. Rows naming no known context
// or beat type are skipped. The rows are read from the database when the cache is empty; a
// failed read leaves it empty (the next detection tries again) and decides nothing.
std::optional<MappingRule> mapping_for_window(MappingRules& mappings, StorageState& storage,
                                              const std::optional<std::string>& app_name,
                                              const std::optional<std::string>& window_title);

// Called after a mapping was saved or deleted.
void forget_mapping_rules(MappingRules& mappings);

}  // namespace velmoria
