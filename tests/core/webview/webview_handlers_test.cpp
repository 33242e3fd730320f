// The handlers an application gives a web view it builds: new windows, downloads and document
// titles, driven as the page would drive them on the headless shell.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/window/window_builder.h"
#include "tests/core/app_fixture.h"

namespace arvel::testing {
namespace {

using ::testing::ElementsAre;
using NativeResponse = runtime::platform::NewWindowResponse;

class WebviewHandlersTest : public AppFixture {
 protected:
  void SetUp() override {
    build(test_context());
    pump();
  }

  // A window labelled `label` filled by a web view built by `webview`.
  std::shared_ptr<runtime::headless::HeadlessWebview> open(const std::string& label,
                                                           WebviewBuilder webview) {
    auto window =
        WindowBuilder(handle(), label).title(label).with_webview(std::move(webview)).build();
    // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions that
    // return void; on a failed build the search below finds nothing and the caller gets nullptr.
    EXPECT_TRUE(window) << window.error().message();
    pump();
    // The window is found by the title given above, among windows that hold a web view, so two
    // windows with the same label would both match and the earlier one in the loop's list would
    // win.
    for (const auto& native : loop().windows()) {
      if (native->state().title == label && !native->webviews().empty()) {
        return native->webviews().front();
      }
    }
    return nullptr;
  }

  // Every page in these tests loads the default web view URL; only the label and the handlers
  // differ.
  static WebviewBuilder page(const std::string& label) {
    return WebviewBuilder(label, config::default_webview_url());
  }
};

TEST_F(WebviewHandlersTest, NewWindowHandlerAllowsDeniesOrOpensThePageInAWindowItBuilt) {
  std::vector<std::string> asked;
  // The handler records every URL it is asked about in call order and picks its answer from the
  // URL path; any path it does not know, including "/deny", falls through to deny.
  auto opener = open("opener", page("opener").on_new_window([&](const Url& url) {
    asked.push_back(url.as_str());
    const std::string path(url.path());
    if (path == "/allow") return NewWindowResponse::allow();
    // A throwing handler must still produce an answer: the test below expects Deny for this path.
    if (path == "/throw") throw std::runtime_error("no windows today");
    if (path == "/popup") {
      auto popup = WindowBuilder(handle(), "popup")
                       .title("popup")
                       .with_webview(WebviewBuilder("popup", config::default_webview_url()))
                       .build();
      // If the popup window fails to build, this branch does not return and the request is denied.
      if (popup) return NewWindowResponse::create(*popup);
    }
    return NewWindowResponse::deny();
  }));
  ASSERT_TRUE(opener);
  // Each open_new_window call runs the handler synchronously and returns the native answer, so no
  // pump is needed between these checks.
  EXPECT_EQ(opener->open_new_window("arvel://localhost/allow").kind, NativeResponse::Kind::Allow);
  EXPECT_EQ(opener->open_new_window("arvel://localhost/deny").kind, NativeResponse::Kind::Deny);
  EXPECT_EQ(opener->open_new_window("arvel://localhost/throw").kind, NativeResponse::Kind::Deny);

  // An Existing answer carries the native web view of the window the handler built, which must be
  // the newest window in the loop.
  const NativeResponse created = opener->open_new_window("arvel://localhost/popup");
  ASSERT_EQ(created.kind, NativeResponse::Kind::Existing);
  ASSERT_TRUE(handle().get_webview("popup"));
  ASSERT_EQ(loop().windows().back()->webviews().size(), 1u);
  EXPECT_EQ(created.existing, loop().windows().back()->webviews().front());
  // All four requests reached the handler, the throwing one included, and in the order they were
  // made.
  EXPECT_THAT(asked, ElementsAre("arvel://localhost/allow", "arvel://localhost/deny",
                                 "arvel://localhost/throw", "arvel://localhost/popup"));
}

TEST_F(WebviewHandlersTest, TitleAndDownloadHandlersSeeTheirWebview) {
  std::vector<std::string> heard;
  auto webview = open(
      "files",
      page("files")
          .on_document_title_changed([&](const Webview& webview, const std::string& title) {
            heard.push_back(webview.label() + " title " + title);
          })
          .on_download([&](const Webview& webview, runtime::DownloadEvent event) {
            // DownloadEvent is a variant; a Requested event may rewrite its destination in place,
            // and returning false refuses the download. For example, "report.pdf" becomes
            // "/tmp/kept/report.pdf".
            if (auto* requested = std::get_if<runtime::download_event::Requested>(&event)) {
              heard.push_back(webview.label() + " download " + requested->url.as_str());
              if (requested->url.as_str().ends_with("secret")) return false;
              *requested->destination = "/tmp/kept/" + *requested->destination;
              return true;
            }
            // Any other event is read as Finished; std::get throws std::bad_variant_access if the
            // event holds something else.
            const auto& finished = std::get<runtime::download_event::Finished>(event);
            heard.push_back(webview.label() + " finished " + finished.path.value_or("nowhere") +
                            (finished.success ? " ok" : " failed"));
            return true;
          }));
  ASSERT_TRUE(webview);
  webview->set_document_title("Report");
  // start_download returns the destination the handler settled on, or nullopt when the handler
  // refused.
  EXPECT_EQ(webview->start_download("https://example.com/report", "report.pdf"),
            "/tmp/kept/report.pdf");
  EXPECT_EQ(webview->start_download("https://example.com/secret", "secret.pdf"), std::nullopt);
  // The finished events only arrive after pumping. The refused download reports no path and
  // failure, which the handler prints as "nowhere failed".
  pump();
  EXPECT_THAT(heard, ElementsAre("files title Report", "files download https://example.com/report",
                                 "files download https://example.com/secret",
                                 "files finished /tmp/kept/report.pdf ok",
                                 "files finished nowhere failed"));
}

}  // namespace
}  // namespace arvel::testing
