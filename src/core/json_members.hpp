#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json_writer.hpp"
#include "core/types.hpp"

namespace velmoria {

// Each member type in its JSON form: enumerations by variant name, absent optionals as null.
inline void write_json_value(JsonWriter& writer, const std::string& text) {
  writer.string(text);
}
inline void write_json_value(JsonWriter& writer, bool value) {
  writer.boolean(value);
}
inline void write_json_value(JsonWriter& writer, float value) {
  writer.float32(value);
}
inline void write_json_value(JsonWriter& writer, std::int64_t value) {
  writer.int64(value);
}
inline void write_json_value(JsonWriter& writer, std::uint64_t value) {
  writer.uint64(value);
}
inline void write_json_value(JsonWriter& writer, ContextType context) {
  writer.string(context_type_name(context));
}
template <typename Value>
void write_json_value(JsonWriter& writer, const std::optional<Value>& value) {
  if (value) {
    write_json_value(writer, *value);
  } else {
    writer.null();
  }
}

// How one member of a record is written: its key and the writer of its value.
template <typename Record>
struct MemberWriter {
  std::string_view name;
  void (*write)(JsonWriter&, const Record&);
};

template <typename Field>
struct FieldOf;
template <typename Record, typename Value>
struct FieldOf<Value Record::*> {
  using RecordType = Record;
};

// The member `field` under the key `name`, in its type's JSON form.
template <auto field>
constexpr MemberWriter<typename FieldOf<decltype(field)>::RecordType> member_writer(
    std::string_view name) {
  using Record = typename FieldOf<decltype(field)>::RecordType;
  return {name, [](JsonWriter& writer, const Record& record) {
            write_json_value(writer, record.*field);
          }};
}

// The record as a JSON object, its members in the order of the table.
template <typename Record, std::size_t N>
void write_record(JsonWriter& writer, const Record& record,
                  const std::array<MemberWriter<Record>, N>& members) {
  writer.begin_object();
  for (const MemberWriter<Record>& member : members) {
    writer.key(member.name);
    member.write(writer, record);
  }
  writer.end_object();
}

}  // namespace velmoria
