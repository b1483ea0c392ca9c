#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace velmoria {

// FNV-1a over the key, started from a seed, then mixed so that the low bits depend on every
// byte and on the seed; shared by the table builder and the probe.
constexpr std::uint32_t perfect_hash_key(std::string_view key, std::uint32_t seed) {
  std::uint32_t hash = 2166136261u ^ (seed * 0x9e3779b9u);
  for (const char c : key) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16777619u;
  }
  hash ^= hash >> 16;
  hash *= 0x85ebca6bu;
  hash ^= hash >> 13;
  hash *= 0xc2b2ae35u;
  hash ^= hash >> 16;
  return hash;
}

// Hash and displace: bucket = hash(key, 0) % n; a displacement d >= 0 sends the bucket's keys to
// hash(key, d + 1) % n, a negative one sends its single key straight to slot -d - 1.
constexpr std::size_t perfect_hash_slot(std::string_view key,
                                        std::span<const std::int32_t> displacements) {
  const std::size_t n = displacements.size();
  const std::int32_t d = displacements[perfect_hash_key(key, 0) % n];
  if (d < 0) return static_cast<std::size_t>(-d - 1);
  return perfect_hash_key(key, static_cast<std::uint32_t>(d) + 1) % n;
}

// Displacements that place every key in its own slot (slot i holds keys[order[i]]); nullopt for
// an empty or duplicated key list. For build tools and tests; the probe needs only the result.
struct PerfectHashLayout {
  std::vector<std::int32_t> displacements;
  std::vector<std::size_t> order;
};
std::optional<PerfectHashLayout> build_perfect_hash(std::span<const std::string_view> keys);

// Static entries (each with a `key` member) in their slots and the displacements that find them.
template <typename Entry>
struct PerfectMap {
  std::span<const Entry> entries;
  std::span<const std::int32_t> displacements;

  const Entry* find(std::string_view key) const {
    if (entries.empty() || displacements.size() != entries.size()) return nullptr;
    const Entry& entry = entries[perfect_hash_slot(key, displacements)];
    return entry.key == key ? &entry : nullptr;
  }
};

}  // namespace velmoria
