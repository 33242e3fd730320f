#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/app/error.h"
#include "core/resources/resource_table.h"
#include "utils/image/image.h"
#include "utils/json/decode.h"

namespace arvel {

// The image argument of the menu, tray and window commands. JSON, first form that fits: a string
// (a file path), an array of numbers (encoded image bytes), a number (the id of an image in the
// caller's resource table), {"rgba": [..], "width": u32, "height": u32} (raw RGBA pixels).
struct JsImage {
  enum class Kind { Path, Bytes, ResourceId, Rgba };
  Kind kind = Kind::Rgba;
  std::string path;                // Path
  std::vector<std::uint8_t> bytes; // Bytes, or the RGBA pixels
  ResourceId resource_id = 0;      // ResourceId
  std::uint32_t width = 0;         // Rgba
  std::uint32_t height = 0;        // Rgba

  // The image this argument names, looked up in `table` for the resource-id form (the stored image
  // is shared, not copied). This build decodes no image files, so the path and byte forms fail
  // with an I/O error naming what was found.
  [[nodiscard]] Result<std::shared_ptr<Image>> into_image(const ResourceTable& table) &&;
};

}  // namespace arvel

namespace arvel::json {
template <>
struct Decode<JsImage> {
  static Result<JsImage> decode(const Value& value);
};
}  // namespace arvel::json
