#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace arvel {

// The number a page holds for a native object kept in a resource table. Drawn at random: ids
// carry no order.
using ResourceId = std::uint32_t;

// A native object that a resource table can hold. The concrete type is the type identity a
// typed lookup checks, so that the id of a menu is never taken for an image.
class Resource {
 public:
  virtual ~Resource() = default;
  // A descriptive type name, for diagnostics only.
  [[nodiscard]] virtual std::string name() const { return typeid(*this).name(); }
  // Called when the table's entry is closed. By default the table's reference is only released;
  // a resource with a registration elsewhere (a tray icon in the tray list) undoes it here.
  virtual void close() {}
};

// A shared value of a type that is not a `Resource` itself (an `Image`), stored as one.
template <typename T>
class SharedResource final : public Resource {
 public:
  explicit SharedResource(std::shared_ptr<T> value) : m_value(std::move(value)) {}
  [[nodiscard]] const std::shared_ptr<T>& value() const { return m_value; }
  [[nodiscard]] std::string name() const override {
    return std::string("SharedResource<") + typeid(T).name() + ">";
  }

 private:
  std::shared_ptr<T> m_value;
};

namespace detail {
// Wraps `value` as a table entry: a `Resource` as is, any other type in a `SharedResource`.
template <typename T>
std::shared_ptr<Resource> as_resource(std::shared_ptr<T> value) {
  if constexpr (std::is_base_of_v<Resource, T>) {
    return std::static_pointer_cast<Resource>(std::move(value));
  } else {
    return std::make_shared<SharedResource<T>>(std::move(value));
  }
}

// The entry as a `T`, or null when it holds another type.
template <typename T>
std::shared_ptr<T> resource_as(const std::shared_ptr<Resource>& entry) {
  if constexpr (std::is_base_of_v<Resource, T>) {
    return std::dynamic_pointer_cast<T>(entry);
  } else {
    auto shared = std::dynamic_pointer_cast<SharedResource<T>>(entry);
    return shared ? shared->value() : nullptr;
  }
}
}  // namespace detail

}  // namespace arvel
