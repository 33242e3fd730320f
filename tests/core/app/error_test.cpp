/*
 * Pins the exact user-facing message and debug form of each Error variant and each RuntimeError
 * kind, one row per case, so a change in wording fails exactly one row. Some variants pass their
 * payload through unchanged (Io, JoinError, Anyhow, RawHandleError), while most add a fixed
 * prefix. A wrapped RuntimeError shows up as "runtime error: " followed by the runtime's own text.
 * The debug form names the variant and quotes the message, nesting runtime kinds inside
 * Runtime(...).
 */
#include "core/app/error.h"

#include <gtest/gtest.h>

namespace arvel {
namespace {

using runtime::RuntimeError;

TEST(Error, EveryKindHasItsText) {
  // InvalidArgs takes the command first but prints the argument first. BadResourceId prints the
  // full unsigned value, such as 4294967295. IllegalEventName quotes the name and escapes its
  // quote and newline.
  const std::pair<Error, const char*> cases[] = {
      {error::Runtime{RuntimeError(RuntimeError::Kind::CreateWindow)},
       "runtime error: failed to create window"},
      {error::WindowLabelAlreadyExists{"main"}, "a window with label `main` already exists"},
      {error::WebviewLabelAlreadyExists{"w"}, "a webview with label `w` already exists"},
      {error::CannotReparentWebviewWindow{}, "cannot reparent when using a WebviewWindow"},
      {error::AssetNotFound{"index.html"}, "asset not found: index.html"},
      {error::Json{"EOF while parsing a value at line 1 column 0"},
       "JSON error: EOF while parsing a value at line 1 column 0"},
      {error::Io{"No such file or directory (os error 2)"}, "No such file or directory (os error 2)"},
      {error::InvalidIcon{"bad"}, "invalid icon: bad"},
      {error::InvalidArgs{"set_title", "title", "invalid type: integer `1`, expected a string"},
       "invalid args `title` for command `set_title`: invalid type: integer `1`, expected a string"},
      {error::Setup{"boom"}, "error encountered during setup hook: boom"},
      {error::PluginInitialization{"window", "nope"}, "failed to initialize plugin `window`: nope"},
      {error::InvalidUrl{UrlError{"empty host"}}, "invalid url: empty host"},
      {error::JoinError{"task 7 panicked"}, "task 7 panicked"},
      {error::InvalidWebviewUrl{"x"}, "invalid window url: x"},
      {error::GlobPattern{GlobError{2, "invalid range pattern"}},
       "invalid glob pattern: Pattern syntax error near position 2: invalid range pattern"},
      {error::InvalidWindowHandle{}, "Unexpected `raw_window_handle` for the current platform"},
      {error::FailedToReceiveMessage{}, "failed to receive message"},
      {error::Menu{"the menu item was not found"}, "menu error: the menu item was not found"},
      {error::BadMenuIcon{IconError::byte_count_not_divisible_by_4(15)},
       "The length of the `rgba` argument (15) isn't divisible by 4, making it impossible to "
       "interpret as 32bpp RGBA pixels."},
      {error::Tray{"gone"}, "tray icon error: gone"},
      {error::BadTrayIcon{IconError::dimensions_vs_pixel_count(2, 2, 3)},
       "The specified dimensions (2x2) don't match the number of pixels supplied by the `rgba` "
       "argument (3). For those dimensions, the expected pixel count is 4."},
      {error::NoParent{}, "path does not have a parent"},
      {error::NoExtension{}, "path does not have an extension"},
      {error::NoBasename{}, "path does not have a basename"},
      {error::CurrentDir{"denied"}, "failed to read current dir: denied"},
      {error::UnknownPath{}, "unknown path"},
      {error::WindowNotFound{}, "window not found"},
      {error::BadResourceId{4294967295u}, "The resource id 4294967295 is invalid."},
      {error::Anyhow{"anything"}, "anything"},
      {error::WebviewNotFound{}, "webview not found"},
      {error::CannotDeserializeScope{"x"}, "error deserializing scope: x"},
      {error::RawHandleError{"unavailable"}, "unavailable"},
      {error::Csprng{entropy::EntropyError{"ENOSYS"}},
       "unable to generate random bytes from the operating system: ENOSYS"},
      {error::InvokeKey{}, "bad __ARVEL_INVOKE_KEY__ value received in ipc message"},
      {error::IllegalEventName{"bad name\"\n"},
       "only alphanumeric, '-', '/', ':', '_' permitted for event names: \"bad name\\\"\\n\""},
      {error::OneshotRecv{}, "channel closed"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(error.message(), text);
  // Only the word "unstable" is checked for this variant, so the rest of its wording may change.
  EXPECT_NE(Error(error::UnstableFeatureNotSupported{}).message().find("unstable"),
            std::string::npos);
}

TEST(Error, RuntimeKindsHaveTheirTexts) {
  using K = RuntimeError::Kind;
  // Kinds built with a detail append it after a colon; kinds built without one have fixed text.
  const std::pair<RuntimeError, const char*> cases[] = {
      {RuntimeError(K::CreateWebview, "no display"), "failed to create webview: no display"},
      {RuntimeError(K::InvalidWindowLabel),
       "Window labels must only include alphanumeric characters, `-`, `/`, `:` and `_`."},
      {RuntimeError(K::FailedToSendMessage), "failed to send message to the webview"},
      {RuntimeError(K::FailedToReceiveMessage), "failed to receive message from webview"},
      {RuntimeError(K::InvalidHeaderName, "x y"), "Invalid header name: x y"},
      {RuntimeError(K::InvalidStatusCode, "1000"), "Invalid status code: 1000"},
      {RuntimeError(K::EventLoopClosed), "the event loop has been closed"},
      {RuntimeError(K::InvalidProxyUrl), "Invalid proxy url"},
      {RuntimeError(K::FailedToRemoveDataStore), "failed to remove data store"},
      {RuntimeError(K::WebviewRuntimeNotInstalled),
       "Could not find the webview runtime, make sure it is installed"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(error.message(), text);
}

TEST(Error, DebugFormNamesTheKind) {
  // Unit variants print their bare name, variants with a payload print Name("message"), and
  // runtime kinds nest as Runtime(Kind("detail")).
  EXPECT_EQ(Error(error::WindowNotFound{}).debug_string(), "WindowNotFound");
  EXPECT_EQ(Error(error::WindowLabelAlreadyExists{"main"}).debug_string(),
            "WindowLabelAlreadyExists(\"a window with label `main` already exists\")");
  EXPECT_EQ(Error(RuntimeError(RuntimeError::Kind::CreateWebview, "x")).debug_string(),
            "Runtime(CreateWebview(\"x\"))");
}

}  // namespace
}  // namespace arvel
