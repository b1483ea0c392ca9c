/*
 * Builds the table that gives a known application name its context. Eight fixed name lists are
 * each paired with a context in APP_LISTS, and default_app_contexts copies them into a new map for
 * the caller. ContextDetector starts its app_contexts cell from that map. classify first looks up
 * the application name exactly as it stands, and later searches for the keys inside the
 * lower-cased name and title, so an edit to a list affects both steps.
 */
#include "context/detector/app_contexts.hpp"

#include <span>
#include <string_view>
#include <utility>

namespace velmoria {
namespace {

// clang-format off
constexpr std::string_view CODING_APPS[] = {
    "Code", "Visual Studio Code", "VS Code", "cursor", "Cursor", "IntelliJ IDEA", "WebStorm",
    "PyCharm", "PhpStorm", "Rider", "CLion", "GoLand", "DataGrip", "RubyMine", "JetBrains",
    "Terminal", "Windows Terminal", "Alacritty", "iTerm2", "kitty", "Warp", "Hyper", "wezterm",
    "Tabby", "Ghostty", "Sublime Text", "Vim", "Neovim", "Emacs", "Atom", "Xcode", "Android Studio",
    "Fleet",
};
constexpr std::string_view WRITING_APPS[] = {
    "Notion", "Obsidian", "Microsoft Word", "Word", "Google Docs", "Apple Notes", "Notes", "Bear",
    "Ulysses", "Scrivener", "Typora", "iA Writer", "Logseq", "Roam Research", "Craft", "Evernote",
    "Pages", "LibreOffice Writer", "OpenOffice Writer",
};
constexpr std::string_view CREATIVE_APPS[] = {
    "Figma", "Photoshop", "Adobe Photoshop", "Illustrator", "Adobe Illustrator", "Blender",
    "After Effects", "Premiere Pro", "DaVinci Resolve", "Affinity Designer", "Affinity Photo",
    "Sketch", "InDesign", "Lightroom", "Procreate", "GIMP", "Inkscape", "Krita", "Aseprite",
};
// "Teams" is listed here, and the exact name is tried before the title rules: an application named
// "Teams" is Communication even under the title "Teams: Weekly Meeting".
constexpr std::string_view COMMUNICATION_APPS[] = {
    "Gmail", "Outlook", "Mail", "Thunderbird", "Slack", "Microsoft Teams", "Teams", "Discord",
    "Telegram", "Signal", "WhatsApp", "Messenger", "Spark", "Superhuman", "Hey", "Proton Mail",
};
// A short key also matches inside longer words in the loose step: "Meet" is found in "meeting".
constexpr std::string_view MEETING_APPS[] = {
    "Zoom", "Google Meet", "Meet", "Skype", "FaceTime", "Webex", "GoToMeeting", "BlueJeans",
    "Whereby", "Jitsi", "Around",
};
constexpr std::string_view RELAXATION_APPS[] = {
    "Calm", "Headspace", "Insight Timer", "Medito", "Balance", "Ten Percent Happier", "Breethe",
    "Simple Habit", "Petit Bambou",
};
constexpr std::string_view GAMING_APPS[] = {
    "Steam", "Epic Games", "Battle.net", "Roblox", "Minecraft", "Fortnite", "Valorant",
    "League of Legends", "Dota 2", "Counter-Strike", "CS2", "Apex Legends", "Call of Duty",
    "Overwatch", "World of Warcraft", "Genshin Impact", "Honkai", "Elden Ring", "OSRS",
    "Old School RuneScape", "RuneLite", "GTA", "Cyberpunk", "Baldur's Gate",
};
constexpr std::string_view MUSIC_APPS[] = {
    "Spotify", "Apple Music", "Music", "Tidal", "YouTube Music", "Deezer", "Amazon Music",
    "Pandora", "SoundCloud", "foobar2000", "VLC", "IINA", "Winamp", "AIMP",
};
// clang-format on

// Each list with its context, in insertion order.
const std::pair<ContextType, std::span<const std::string_view>> APP_LISTS[] = {
    {ContextType::Coding, CODING_APPS},     {ContextType::Writing, WRITING_APPS},
    {ContextType::Creative, CREATIVE_APPS}, {ContextType::Communication, COMMUNICATION_APPS},
    {ContextType::Meeting, MEETING_APPS},   {ContextType::Relaxation, RELAXATION_APPS},
    {ContextType::Gaming, GAMING_APPS},     {ContextType::Music, MUSIC_APPS},
};

}  // namespace

AppContexts default_app_contexts() {
  AppContexts contexts;
  for (const auto& [context, names] : APP_LISTS) {
    // emplace leaves an existing key alone, so a name put in two lists would keep the context of
    // the earlier one. Keys differ by case: "cursor" and "Cursor" are two entries.
    for (std::string_view name : names) contexts.emplace(std::string(name), context);
  }
  return contexts;
}

}  // namespace velmoria
