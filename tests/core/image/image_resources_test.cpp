// Images and resource tables through a whole application on the headless shell: the "image" and
// "resources" commands as pages call them, tables per web view, window and application, and the
// image argument resolved against the caller's table.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <string>

#include "core/image/image_plugin.h"
#include "core/image/js_image.h"
#include "core/manager/app_manager.h"
#include "core/webview/webview.h"
#include "tests/core/app_fixture.h"

namespace arvel {
namespace {

using Json = nlohmann::json;

// A native object of another kind (a menu, say), to be refused where an image is asked for.
struct OtherResource final : Resource {};

// Stands in for a tray icon: held by the application table, undoes a registration when closed.
struct RegisteredResource final : Resource {
  // Keeps a reference to the caller's counter, which must outlive the resource; each close adds
  // one.
  explicit RegisteredResource(int& closes) : m_closes(closes) {}
  void close() override { ++m_closes; }
  int& m_closes;
};

// Two windows, "main" and "second", each with its web view; the image and resources commands and
// the window's set_icon granted everywhere.
class ImageResourcesTest : public testing::AppFixture {
 protected:
  void SetUp() override {
    Context context = testing::test_context();
    config::WindowConfig second;
    second.label = "second";
    // A second configured window, so web view 0 is "main" and web view 1 is "second".
    context.config.app.windows.push_back(second);
    acl::ResolvedAccessList access;
    testing::grant_everywhere(access, {"plugin:image|new", "plugin:image|rgba", "plugin:image|size",
                                       "plugin:image|from_bytes", "plugin:image|from_path",
                                       "plugin:resources|close", "plugin:window|set_icon"});
    context.runtime_authority = RuntimeAuthority(acl::Manifests{}, std::move(access));
    build(std::move(context));
    pump();
    // Both pages must exist before any test calls either of them.
    ASSERT_TRUE(native_webview(0));
    ASSERT_TRUE(native_webview(1));
  }

  // Dereferences the lookup directly; the tests pass only "main" and "second", which SetUp
  // guarantees.
  Webview webview(const std::string& label) { return *handle().get_webview(label); }
  std::string main_call(std::string_view command, std::string_view body) {
    return invoke_from(native_webview(0), command, body);
  }
  std::string second_call(std::string_view command, std::string_view body) {
    return invoke_from(native_webview(1), command, body);
  }
  // The default body is a 1x1 image of four bytes, created from the main page and so stored in
  // that page's table.
  ResourceId new_image(const std::string& body = R"({"rgba":[1,2,3,4],"width":1,"height":1})") {
    return ok_from(native_webview(0), "plugin:image|new", body).get<ResourceId>();
  }
  // The exact answer for an unknown id: "error:" followed by the quoted message, e.g. id 5 gives
  // error:"The resource id 5 is invalid.".
  static std::string bad_id(ResourceId id) {
    return "error:\"The resource id " + std::to_string(id) + " is invalid.\"";
  }
};

TEST_F(ImageResourcesTest, NewImageAnswersItsSizeAndBytes) {
  const ResourceId id = new_image();
  const std::string rid = R"({"rid":)" + std::to_string(id) + "}";
  EXPECT_EQ(main_call("plugin:image|size", rid), R"(ok:{"width":1,"height":1})");
  EXPECT_EQ(main_call("plugin:image|rgba", rid), "ok:[1,2,3,4]");
  // The byte count is not held against the dimensions.
  const ResourceId uneven = new_image(R"({"rgba":[9,9,9],"width":2,"height":2})");
  EXPECT_EQ(main_call("plugin:image|rgba", R"({"rid":)" + std::to_string(uneven) + "}"),
            "ok:[9,9,9]");
  EXPECT_NE(id, uneven);
  // Both images sit in the main web view's table.
  EXPECT_EQ(webview("main").resources_table().size(), 2u);
}

TEST_F(ImageResourcesTest, RefusesIdsOfOtherKindsAndOtherWebviews) {
  // A resource of another kind under a valid id gets the same answer as an unknown id.
  const ResourceId menu = webview("main").resources_table().add(std::make_shared<OtherResource>());
  EXPECT_EQ(main_call("plugin:image|rgba", R"({"rid":)" + std::to_string(menu) + "}"), bad_id(menu));
  const ResourceId image = new_image();
  // An image made by main is invisible to the second web view.
  EXPECT_EQ(second_call("plugin:image|size", R"({"rid":)" + std::to_string(image) + "}"),
            bad_id(image));
  // A negative rid fails while decoding the arguments, before any table lookup.
  EXPECT_EQ(main_call("plugin:image|size", R"({"rid":-1})"),
            "error:\"invalid args `rid` for command `size`: invalid value: integer `-1`, "
            "expected u32\"");
}

TEST_F(ImageResourcesTest, DecodingFromFilesIsNotPartOfTheBuild) {
  // An empty object, bytes and even null all get the same answer, so the arguments make no
  // difference to it.
  for (const char* body : {"{}", R"({"bytes":[137,80,78,71]})", "null"}) {
    EXPECT_EQ(main_call("plugin:image|from_bytes", body),
              "error:\"`from_bytes` is only supported when the build includes PNG or ICO image "
              "decoding\"");
  }
  EXPECT_EQ(main_call("plugin:image|from_path", R"({"path":"icon.png"})"),
            "error:\"`from_path` is only supported when the build includes PNG or ICO image "
            "decoding\"");
}

TEST_F(ImageResourcesTest, CloseTriesTheWebviewThenTheWindowThenTheApplication) {
  int closes = 0;
  // Stored in the application table, so either web view can reach it.
  const ResourceId tray =
      handle().manager().resources_table().add(std::make_shared<RegisteredResource>(closes));
  // Any web view closes an application-wide resource, once.
  EXPECT_EQ(second_call("plugin:resources|close", R"({"rid":)" + std::to_string(tray) + "}"), "ok:null");
  EXPECT_EQ(closes, 1);
  // The first close removed it, so closing again is an unknown id and `closes` stays at 1.
  EXPECT_EQ(main_call("plugin:resources|close", R"({"rid":)" + std::to_string(tray) + "}"), bad_id(tray));

  // Stored in the second window's table: the main page cannot reach it, while the page of the
  // second window can.
  const ResourceId window_owned =
      webview("second").window().resources_table().add(std::make_shared<OtherResource>());
  EXPECT_EQ(main_call("plugin:resources|close", R"({"rid":)" + std::to_string(window_owned) + "}"),
            bad_id(window_owned));
  EXPECT_EQ(second_call("plugin:resources|close", R"({"rid":)" + std::to_string(window_owned) + "}"),
            "ok:null");

  // An image belongs to the web view that created it.
  const ResourceId image = new_image();
  EXPECT_EQ(second_call("plugin:resources|close", R"({"rid":)" + std::to_string(image) + "}"),
            bad_id(image));
  // Closing removes the image, so asking its size afterwards fails.
  EXPECT_EQ(main_call("plugin:resources|close", R"({"rid":)" + std::to_string(image) + "}"), "ok:null");
  EXPECT_EQ(main_call("plugin:image|size", R"({"rid":)" + std::to_string(image) + "}"), bad_id(image));
}

TEST_F(ImageResourcesTest, WindowIconTakesAnImageOfTheCallersTable) {
  const ResourceId image = new_image();
  const std::string by_id = R"({"value":)" + std::to_string(image) + "}";
  EXPECT_EQ(main_call("plugin:window|set_icon", by_id), "ok:null");
  // The id is resolved against the calling web view's table, and the image lives in main's.
  EXPECT_EQ(second_call("plugin:window|set_icon", by_id), bad_id(image));
  // A path is refused outright rather than loaded.
  EXPECT_EQ(main_call("plugin:window|set_icon", R"({"value":"icon.png"})"),
            "error:\"expected RGBA image data, found a file path\"");
}

TEST(JsImage, DecodesTheFirstFormThatFitsAndResolvesAgainstATable) {
  ResourceTable table;
  const auto stored = std::make_shared<Image>(Image::owned({5, 6, 7, 8}, 1, 1));
  const ResourceId id = table.add(stored);
  const ResourceId other = table.add(std::make_shared<OtherResource>());
  // Turns each outcome into text: a decode failure prefixed "decode:", a resolution error, the
  // stored image itself, or the width, height and byte count of a new image.
  auto image = [&](const std::string& text) -> std::string {
    auto decoded = json::decode<JsImage>(json::Value::parse(text));
    if (!decoded) return "decode: " + decoded.error().message();
    auto resolved = std::move(*decoded).into_image(table);
    if (!resolved) return resolved.error().message();
    // Comparing with `stored` shows that an id resolves to the table's own image object.
    if (*resolved == stored) return "the stored image";
    const auto bytes = (*resolved)->rgba();
    return std::to_string((*resolved)->width()) + "x" + std::to_string((*resolved)->height()) +
           " " + std::to_string(bytes.size()) + " bytes";
  };
  // A number is looked up in the table, an object with rgba builds a new image, a string or byte
  // array is decoded and then refused, and a negative width, a boolean or a negative number fits
  // no form.
  const std::pair<std::string, std::string> cases[] = {
      {std::to_string(id), "the stored image"},
      {std::to_string(other), "The resource id " + std::to_string(other) + " is invalid."},
      {R"({"rgba":[1,2,3,4,5,6,7,8],"width":2,"height":1})", "2x1 8 bytes"},
      {R"("icon.png")", "expected RGBA image data, found a file path"},
      {"[137,80,78,71]", "expected RGBA image data, found raw bytes"},
      {R"({"rgba":[1],"width":-1,"height":1})",
       "decode: data did not match any variant of untagged enum JsImage"},
      {"true", "decode: data did not match any variant of untagged enum JsImage"},
      {"-3", "decode: data did not match any variant of untagged enum JsImage"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(image(text), expected) << text;
}

TEST(ResourceTable, DrawsFreshIdsAndChecksTheType) {
  ResourceTable table;
  std::set<ResourceId> ids;
  // A thousand additions give a thousand distinct ids.
  for (int i = 0; i < 1000; ++i) ids.insert(table.add(std::make_shared<OtherResource>()));
  EXPECT_EQ(ids.size(), 1000u);
  EXPECT_EQ(table.size(), 1000u);
  const ResourceId id = *ids.begin();
  // get checks the stored type, so the same id fails when asked for an Image.
  EXPECT_TRUE(table.get<OtherResource>(id));
  EXPECT_FALSE(table.get<Image>(id));
  // After clear, closing a former id reports it as invalid.
  table.clear();
  EXPECT_EQ(table.close(id).error().message(), "The resource id " + std::to_string(id) + " is invalid.");
}

}  // namespace
}  // namespace arvel
