/*
 * Builds the "image" plugin, a command set whose handlers put RGBA images into the calling web
 * view's resource table and read their pixels or size back by resource id. Every command runs
 * inline. The two decoding commands always fail, with the message built by
 * image_decoding_not_supported. The plugin answers an invocation by handing it to its command set
 * and exposes that same set through commands().
 */
#include "core/image/image_plugin.h"

#include <cstdint>
#include <vector>

#include "core/image/js_image.h"
#include "core/ipc/command.h"
#include "core/webview/webview.h"
#include "utils/try.h"

namespace arvel {

// Puts the command name in backticks, so "from_bytes" yields "`from_bytes` is only supported when
// ...".
std::string image_decoding_not_supported(std::string_view command) {
  return "`" + std::string(command) +
         "` is only supported when the build includes PNG or ICO image decoding";
}

namespace {

class ImagePlugin final : public Plugin {
 public:
  ImagePlugin() {
    // Each add gives the command name, how it runs, and a parameter list whose entries line up in
    // order with the lambda's arguments.
    m_commands
        .add("new", Execution::Inline,
             params(param::webview(), param::value<std::vector<std::uint8_t>>("rgba"),
                    param::value<std::uint32_t>("width"), param::value<std::uint32_t>("height")),
             [](const Webview& webview, std::vector<std::uint8_t> rgba, std::uint32_t width,
                std::uint32_t height) {
               // The byte count is not checked against the dimensions here: that happens when
               // the image becomes an icon.
               return webview.resources_table().add(
                   std::make_shared<Image>(Image::owned(std::move(rgba), width, height)));
             })
        // No argument is read: the answer is the same for any payload.
        .add("from_bytes", Execution::Inline, params(),
             []() -> Result<void> {
               return std::unexpected(error::Anyhow{image_decoding_not_supported("from_bytes")});
             })
        .add("from_path", Execution::Inline, params(),
             []() -> Result<void> {
               return std::unexpected(error::Anyhow{image_decoding_not_supported("from_path")});
             })
        .add("rgba", Execution::Inline, params(param::webview(), param::value<ResourceId>("rid")),
             [](const Webview& webview, ResourceId rid) -> Result<std::vector<std::uint8_t>> {
               // ARVEL_TRY makes a failed lookup this command's error.
               auto image = ARVEL_TRY(webview.resources_table().get<Image>(rid));
               const auto bytes = (image)->rgba();
               // The pixels are copied into a new vector, so the answer owns its bytes while the
               // image stays in the table.
               return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
             })
        .add("size", Execution::Inline, params(param::webview(), param::value<ResourceId>("rid")),
             [](const Webview& webview, ResourceId rid) -> Result<json::Value> {
               auto image = ARVEL_TRY(webview.resources_table().get<Image>(rid));
               // Answers an object such as {"width": 2, "height": 3}.
               return json::Value{{"width", (image)->width()}, {"height", (image)->height()}};
             });
  }

  [[nodiscard]] std::string name() const override { return "image"; }
  bool extend_api(Invoke& invoke) override { return m_commands.handle(invoke); }
  [[nodiscard]] const CommandSet* commands() const override { return &m_commands; }

 private:
  CommandSet m_commands;
};

}  // namespace

// Each call makes a new plugin with its own command set.
std::shared_ptr<Plugin> make_image_plugin() { return std::make_shared<ImagePlugin>(); }

}  // namespace arvel
