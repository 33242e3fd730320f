/*
 * Decodes the image argument from JSON and turns it into an image. The decoder hands the string,
 * number-array, number and RGBA-object readers to read_untagged in that order. into_image accepts
 * only the resource-id and RGBA forms.
 */
#include "core/image/js_image.h"
#include "utils/try.h"

namespace arvel {

Result<std::shared_ptr<Image>> JsImage::into_image(const ResourceTable& table) && {
  switch (kind) {
    case Kind::Path:
      return std::unexpected(error::Io{"expected RGBA image data, found a file path"});
    case Kind::Bytes:
      return std::unexpected(error::Io{"expected RGBA image data, found raw bytes"});
    case Kind::ResourceId:
      // A failed lookup's error is returned unchanged.
      return table.get<Image>(resource_id);
    case Kind::Rgba:
      break;
  }
  // The pixels can be moved out because the && qualifier means the argument is not used again.
  return std::make_shared<Image>(Image::owned(std::move(bytes), width, height));
}

}  // namespace arvel

namespace arvel::json {

Result<JsImage> Decode<JsImage>::decode(const Value& value) {
  using Kind = JsImage::Kind;
  auto path = [](const Value& v) -> Result<JsImage> {
    auto text = ARVEL_TRY(read_string(v));
    return JsImage{.kind = Kind::Path, .path = std::string(text)};
  };
  auto bytes = [](const Value& v) -> Result<JsImage> {
    auto read = ARVEL_TRY(json::decode<std::vector<std::uint8_t>>(v));
    return JsImage{.kind = Kind::Bytes, .bytes = std::move(read)};
  };
  auto resource = [](const Value& v) -> Result<JsImage> {
    auto id = ARVEL_TRY(json::decode<std::uint32_t>(v));
    return JsImage{.kind = Kind::ResourceId, .resource_id = id};
  };
  auto rgba = [](const Value& v) -> Result<JsImage> {
    JsImage out;
    // Keys other than rgba, width and height are ignored for this form.
    ARVEL_TRY(read_struct(v, {"Rgba", UnknownKeys::Ignore},
                          {{"rgba", out.bytes}, {"width", out.width}, {"height", out.height}}));
    return out;
  };
  return read_untagged<JsImage>(value, "JsImage", path, bytes, resource, rgba);
}

}  // namespace arvel::json
