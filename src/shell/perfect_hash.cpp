/*
 * Computes the displacements that perfect_hash_slot later reads, by grouping the keys into buckets
 * and finding each bucket slots that are still free.
 */
#include "shell/perfect_hash.hpp"

#include <algorithm>
#include <set>

namespace velmoria {

std::optional<PerfectHashLayout> build_perfect_hash(std::span<const std::string_view> keys) {
  const std::size_t n = keys.size();
  if (n == 0) return std::nullopt;
  // Equal keys hash alike under every seed, so the search below would never end.
  if (std::set<std::string_view>(keys.begin(), keys.end()).size() != n) return std::nullopt;

  std::vector<std::vector<std::size_t>> buckets(n);
  for (std::size_t i = 0; i < n; ++i) buckets[perfect_hash_key(keys[i], 0) % n].push_back(i);
  std::vector<std::size_t> bucket_order(n);
  for (std::size_t b = 0; b < n; ++b) bucket_order[b] = b;
  // Large buckets are the hardest to place, so they go first while most slots are free; single
  // keys fit anywhere.
  std::stable_sort(bucket_order.begin(), bucket_order.end(), [&](std::size_t a, std::size_t b) {
    return buckets[a].size() > buckets[b].size();
  });

  PerfectHashLayout layout{std::vector<std::int32_t>(n, 0), std::vector<std::size_t>(n, n)};
  std::vector<bool> taken(n, false);
  for (const std::size_t b : bucket_order) {
    const auto& members = buckets[b];
    if (members.empty()) continue;
    if (members.size() == 1) {
      // A single key goes straight to the first free slot.
      const auto free_slot =
          static_cast<std::size_t>(std::find(taken.begin(), taken.end(), false) - taken.begin());
      taken[free_slot] = true;
      layout.order[free_slot] = members[0];
      // The extra -1 keeps slot 0 apart from displacement 0: slot 3 is stored as -4, and the probe
      // computes 4 - 1 = 3.
      layout.displacements[b] = -static_cast<std::int32_t>(free_slot) - 1;
      continue;
    }
    for (std::uint32_t d = 0;; ++d) {
      std::vector<std::size_t> slots;
      for (const std::size_t member : members) {
        // Seed 0 already chose the bucket, hence d + 1.
        const std::size_t slot = perfect_hash_key(keys[member], d + 1) % n;
        if (taken[slot] || std::find(slots.begin(), slots.end(), slot) != slots.end()) break;
        slots.push_back(slot);
      }
      // A collision cut the list short; try the next seed.
      if (slots.size() != members.size()) continue;
      for (std::size_t i = 0; i < slots.size(); ++i) {
        taken[slots[i]] = true;
        layout.order[slots[i]] = members[i];
      }
      layout.displacements[b] = static_cast<std::int32_t>(d);
      break;
    }
  }
  return layout;
}

}  // namespace velmoria
