// Reads arbitrary JSON as a ContextMapping and a UsageLog. A mapping that reads back must survive
// its own JSON form unchanged.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "core/record_json.hpp"

namespace {

// The frequency is compared by its bytes, so 0.0 and -0.0 count as different although == would
// call them equal, and a sign lost on the way is caught.
bool same_mapping(const velmoria::ContextMapping& a, const velmoria::ContextMapping& b) {
  return a.id == b.id && a.pattern == b.pattern && a.pattern_type == b.pattern_type &&
         a.context_type == b.context_type && a.beat_type == b.beat_type &&
         std::memcmp(&a.beat_frequency, &b.beat_frequency, sizeof(float)) == 0 &&
         a.enabled == b.enabled;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The last argument turns exceptions off: malformed input yields a discarded value instead of a
  // throw.
  const nlohmann::json value = nlohmann::json::parse(data, data + size, nullptr, false);
  if (value.is_discarded()) return 0;

  const velmoria::Result<velmoria::ContextMapping> mapping = velmoria::read_context_mapping(value);
  // JSON cannot spell infinity or NaN, so only a finite frequency can be expected to come back.
  if (mapping && std::isfinite(mapping->beat_frequency)) {
    const std::string text = velmoria::context_mapping_json(*mapping);
    const nlohmann::json written = nlohmann::json::parse(text, nullptr, false);
    if (written.is_discarded()) std::abort();
    const velmoria::Result<velmoria::ContextMapping> again =
        velmoria::read_context_mapping(written);
    if (!again || !same_mapping(*mapping, *again)) std::abort();
  }
  // A refusal has to carry a text; error() is read only when no mapping came back.
  if (!mapping && mapping.error().empty()) std::abort();

  const velmoria::Result<velmoria::UsageLog> log = velmoria::read_usage_log(value);
  if (!log && log.error().empty()) std::abort();
  return 0;
}
