/*
 * Holds the ordered table of title patterns and the function that applies it. classify turns to it
 * when the exact application name is not a known key, and a hit here ends the search before known
 * names are looked for inside the title.
 */
#pragma once

#include <optional>
#include <string_view>

#include "core/types.hpp"

namespace velmoria {

struct ContextRule {
  // RE2 syntax, so lookaround and backreferences are not available. The match is unanchored and
  // each pattern asks for case-insensitivity itself with (?i).
  std::string_view pattern;
  ContextType context;
};

// Order decides between overlapping rules, so narrower ones stand first. "Firefox: lofi beats -
// YouTube" fits both the fourth and the fifth rule and becomes Music; with those two swapped it
// would be PassiveWatch.
inline constexpr ContextRule CONTEXT_RULES[] = {
    {"(?i)(zoom|Meet|Teams): .*(Meeting|Call)", ContextType::Meeting},
    {"(?i)Spotify:", ContextType::Music},
    {"(?i)(Music|Tidal|VLC):", ContextType::Music},
    {"(?i)(chrome|edge|firefox): .*(YouTube.*Music|lofi|playlist|meditation)", ContextType::Music},
    {"(?i)(chrome|edge|firefox): .*- YouTube", ContextType::PassiveWatch},
    {"(?i)(chrome|edge|firefox): .*(Twitch|Netflix|Disney)", ContextType::PassiveWatch},
    {"(?i)(Code|Cursor|Terminal|iTerm2|kitty|Warp|Ghostty|JetBrains): ", ContextType::Coding},
    {"(?i)(chrome|edge|firefox): .*(GitHub|GitLab|Stack Overflow)", ContextType::Coding},
    {"(?i)(Xcode|Android Studio|Sublime|Emacs|Fleet): ", ContextType::Coding},
    {"(?i)(Notion|Obsidian|Word|Pages|LibreOffice|Scrivener|Typora|Craft): ", ContextType::Writing},
    {"(?i)(chrome|edge|firefox): .*(Google Docs|docs\\.google|Medium|Substack)",
     ContextType::Writing},
    {"(?i)(Figma|Photoshop|Illustrator|Blender|After Effects|Premiere|DaVinci|InDesign|"
     "Lightroom): ",
     ContextType::Creative},
    {"(?i)(chrome|edge|firefox): .*(Figma|Canva|Photopea)", ContextType::Creative},
    {"(?i)(chrome|edge|firefox): .*(Gmail|mail\\.google|Outlook)", ContextType::Communication},
    {"(?i)(Slack|Discord|Telegram|Signal|WhatsApp): ", ContextType::Communication},
    {"(?i)(Steam|EpicGames|Battle\\.net): ", ContextType::Gaming},
    {"(?i)(Calm|Headspace|Insight Timer|Medito): ", ContextType::Relaxation},
    {"(?i)(Kindle|Reader|Pocket|Instapaper|Readwise): ", ContextType::Writing},
};

// The context of the first rule, in table order, whose pattern occurs anywhere in the title.
// The patterns are compiled once for the process; one that fails to compile takes no part.
std::optional<ContextType> match_context_rules(std::string_view window_title);

}  // namespace velmoria
