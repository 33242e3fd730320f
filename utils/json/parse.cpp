#include "utils/json/parse.h"

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace arvel::json {
namespace {

// Builds the document from the parser's events, as nlohmann's own builder does, but appends a
// repeated key as a new member instead of looking the key up. Containers are built in place:
// a pointer to the one being filled stays valid because nothing is added to its parent until
// it is complete.
class RepeatKeepingBuilder {
 public:
  explicit RepeatKeepingBuilder(Value& root) : m_root(root) {}

  bool null() { return put(Value(nullptr)); }
  bool boolean(bool value) { return put(Value(value)); }
  bool number_integer(Value::number_integer_t value) { return put(Value(value)); }
  bool number_unsigned(Value::number_unsigned_t value) { return put(Value(value)); }
  bool number_float(Value::number_float_t value, const Value::string_t&) {
    return put(Value(value));
  }
  bool string(Value::string_t& value) { return put(Value(value)); }
  bool binary(Value::binary_t& value) { return put(Value::binary(value)); }

  bool start_object(std::size_t) {
    m_open.push_back(Frame{place(Value::object()), {}, std::nullopt});
    return true;
  }
  bool key(Value::string_t& key) {
    Frame& frame = m_open.back();
    auto& members = *frame.container->get_ptr<Value::object_t*>();
    const auto [seen, first] = frame.keys.try_emplace(key, members.size());
    frame.repeat_of = first ? std::nullopt : std::optional(seen->second);
    // The object's own vector: `emplace_back` adds the member without looking the key up.
    members.emplace_back(key, nullptr);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) {
    m_open.push_back(Frame{place(Value::array()), {}, std::nullopt});
    return true;
  }
  bool end_array() { return close(); }

  // Rethrown with its own type, as `Value::parse` throws it.
  template <typename Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    throw error;
  }

 private:
  struct Frame {
    Value* container;
    // An object's keys and the index of the first member of each.
    std::unordered_map<std::string, std::size_t> keys;
    // Set while the value of a repeated key is read: the first member of that key.
    std::optional<std::size_t> repeat_of;
  };

  // Stores `value` where the document is at: the root, the next element of an array, or the
  // value of the object member whose key came last. Returns where it went.
  Value* place(Value value) {
    if (m_open.empty()) {
      m_root = std::move(value);
      return &m_root;
    }
    Value& container = *m_open.back().container;
    if (container.is_array()) {
      auto& elements = *container.get_ptr<Value::array_t*>();
      elements.push_back(std::move(value));
      return &elements.back();
    }
    auto& members = *container.get_ptr<Value::object_t*>();
    members.back().second = std::move(value);
    return &members.back().second;
  }

  bool put(Value value) {
    place(std::move(value));
    settle_repeat();
    return true;
  }

  bool close() {
    m_open.pop_back();
    settle_repeat();
    return true;
  }

  // Once the value of a repeated key is complete, the first member of that key takes it too.
  void settle_repeat() {
    if (m_open.empty()) return;
    Frame& frame = m_open.back();
    if (!frame.repeat_of) return;
    auto& members = *frame.container->get_ptr<Value::object_t*>();
    (members.begin() + static_cast<std::ptrdiff_t>(*frame.repeat_of))->second =
        members.back().second;
    frame.repeat_of.reset();
  }

  Value& m_root;
  std::vector<Frame> m_open;
};

}  // namespace

Value parse_keeping_repeated_keys(std::string_view text) {
  Value root;
  RepeatKeepingBuilder builder(root);
  Value::sax_parse(text, &builder);
  return root;
}

}  // namespace arvel::json
