// query_param over any request and any key: it never reads past the request, and a value it
// returns is always well-formed UTF-8 (each raw byte becomes a character of its own).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "auth_server/query_param.hpp"
#include "core/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t name_length = std::min<std::size_t>(data[0] % 12, size - 1);
  const std::string_view name(reinterpret_cast<const char*>(data + 1), name_length);
  const std::string_view request(reinterpret_cast<const char*>(data + 1 + name_length),
                                 size - 1 - name_length);
  for (const std::string_view key : {name, std::string_view("token"), std::string_view("state")}) {
    const std::optional<std::string> value = velmoria::query_param(request, key);
    if (value && !velmoria::is_valid_utf8(*value)) std::abort();
  }
  return 0;
}
