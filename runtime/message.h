/*
 * Defines every request that other threads post to the main-thread event loop, as nested
 * std::variant types. A Message names its target (a task, the application, one window, one web
 * view, the loop itself, or a creation) and carries an operation variant for that target. Requests
 * that return a value carry a oneshot Reply sender, or, for the data-store calls, a move-only
 * completion callback; the main thread fires it after doing the work. The order of the
 * WindowMessage and WebviewMessage alternatives is fixed and pinned by static_assert counts, so
 * inserting or removing an operation renumbers every operation after it.
 */
#pragma once

#include <any>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "runtime/error.h"
#include "runtime/oneshot.h"
#include "runtime/platform/types.h"
#include "runtime/runtime_context.h"
#include "runtime/window_wrapper.h"

namespace arvel::runtime {

// The end of a oneshot channel on which the main thread sends a getter's single answer.
template <typename T>
using Reply = oneshot::Sender<T>;
template <typename T>
using RuntimeResult = std::expected<T, RuntimeError>;

// Operations on one window, in their fixed order. A getter carries the reply channel on which the
// main thread sends the value; sizes and positions read back are physical pixels.
namespace window_message {

// A getter of `T`, a setter taking `T`, an action without payload; `Tag` names the operation.
template <typename Tag, typename T>
struct Get {
  // Filled on the main thread with the value read from the native window or the event loop.
  Reply<T> reply;
};
template <typename Tag, typename T>
struct Set {
  // The payload handed to the matching setter of the native window or the event loop.
  T value;
};
// Carries nothing; the tag alone says which action to run.
template <typename Tag>
struct Do {};

namespace tag {
// The tags are declared and never defined. Incomplete types are enough, since they only appear as
// template arguments.
struct ScaleFactor; struct InnerPosition; struct OuterPosition; struct InnerSize; struct OuterSize;
struct IsFullscreen; struct IsMinimized; struct IsMaximized; struct IsFocused; struct IsDecorated;
struct IsResizable; struct IsMaximizable; struct IsMinimizable; struct IsClosable; struct IsVisible;
struct Title; struct CurrentMonitor; struct PrimaryMonitor; struct AvailableMonitors;
struct WindowHandle; struct Theme; struct IsEnabled; struct IsAlwaysOnTop; struct Center;
struct RequestUserAttention; struct SetEnabled; struct SetResizable; struct SetMaximizable;
struct SetMinimizable; struct SetClosable; struct SetTitle; struct Maximize; struct Unmaximize;
struct Minimize; struct Unminimize; struct Show; struct Hide; struct Close; struct Destroy;
struct SetDecorations; struct SetShadow; struct SetAlwaysOnBottom; struct SetAlwaysOnTop;
struct SetVisibleOnAllWorkspaces; struct SetContentProtected; struct SetSize; struct SetMinSize;
struct SetMaxSize; struct SetSizeConstraints; struct SetPosition; struct SetFullscreen;
struct SetSimpleFullscreen; struct SetFocus; struct SetFocusable; struct SetIcon;
struct SetSkipTaskbar; struct SetCursorGrab; struct SetCursorVisible; struct SetCursorIcon;
struct SetCursorPosition; struct SetIgnoreCursorEvents; struct SetBadgeCount;
struct SetBadgeLabel; struct SetOverlayIcon; struct SetProgressBar; struct SetTitleBarStyle;
struct SetTrafficLightPosition; struct SetTheme; struct SetBackgroundColor; struct StartDragging;
struct StartResizeDragging; struct RequestRedraw;
}  // namespace tag

using platform::Monitor;

// Registers a listener. The id is the key the listener is stored under in the window's listener
// table.
struct AddEventListener {
  ListenerId id;
  WindowEventListener listener;
};
using ScaleFactor = Get<tag::ScaleFactor, double>;
using InnerPosition = Get<tag::InnerPosition, PhysicalPosition<std::int32_t>>;
using OuterPosition = Get<tag::OuterPosition, PhysicalPosition<std::int32_t>>;
using InnerSize = Get<tag::InnerSize, PhysicalSize<std::uint32_t>>;
using OuterSize = Get<tag::OuterSize, PhysicalSize<std::uint32_t>>;
using IsFullscreen = Get<tag::IsFullscreen, bool>;
using IsMinimized = Get<tag::IsMinimized, bool>;
using IsMaximized = Get<tag::IsMaximized, bool>;
using IsFocused = Get<tag::IsFocused, bool>;
using IsDecorated = Get<tag::IsDecorated, bool>;
using IsResizable = Get<tag::IsResizable, bool>;
using IsMaximizable = Get<tag::IsMaximizable, bool>;
using IsMinimizable = Get<tag::IsMinimizable, bool>;
using IsClosable = Get<tag::IsClosable, bool>;
using IsVisible = Get<tag::IsVisible, bool>;
using Title = Get<tag::Title, std::string>;
using CurrentMonitor = Get<tag::CurrentMonitor, std::optional<Monitor>>;
using PrimaryMonitor = Get<tag::PrimaryMonitor, std::optional<Monitor>>;
// Not a Get, because the query needs a point. The handler passes (x, y) and the loop's available
// monitors to find_monitor_at and sends back whatever that returns, possibly nullopt.
struct MonitorFromPoint {
  double x;
  double y;
  Reply<std::optional<Monitor>> reply;
};
using AvailableMonitors = Get<tag::AvailableMonitors, std::vector<Monitor>>;
using WindowHandle = Get<tag::WindowHandle, std::uint64_t>;
using Theme = Get<tag::Theme, platform::Theme>;
using IsEnabled = Get<tag::IsEnabled, bool>;
using IsAlwaysOnTop = Get<tag::IsAlwaysOnTop, bool>;
using Center = Do<tag::Center>;
using RequestUserAttention =
    Set<tag::RequestUserAttention, std::optional<platform::UserAttentionType>>;
using SetEnabled = Set<tag::SetEnabled, bool>;
using SetResizable = Set<tag::SetResizable, bool>;
using SetMaximizable = Set<tag::SetMaximizable, bool>;
using SetMinimizable = Set<tag::SetMinimizable, bool>;
using SetClosable = Set<tag::SetClosable, bool>;
using SetTitle = Set<tag::SetTitle, std::string>;
using Maximize = Do<tag::Maximize>;
using Unmaximize = Do<tag::Unmaximize>;
using Minimize = Do<tag::Minimize>;
using Unminimize = Do<tag::Unminimize>;
using Show = Do<tag::Show>;
using Hide = Do<tag::Hide>;
using Close = Do<tag::Close>;
using Destroy = Do<tag::Destroy>;
using SetDecorations = Set<tag::SetDecorations, bool>;
using SetShadow = Set<tag::SetShadow, bool>;
using SetAlwaysOnBottom = Set<tag::SetAlwaysOnBottom, bool>;
using SetAlwaysOnTop = Set<tag::SetAlwaysOnTop, bool>;
using SetVisibleOnAllWorkspaces = Set<tag::SetVisibleOnAllWorkspaces, bool>;
using SetContentProtected = Set<tag::SetContentProtected, bool>;
using SetSize = Set<tag::SetSize, Size>;
using SetMinSize = Set<tag::SetMinSize, std::optional<Size>>;
using SetMaxSize = Set<tag::SetMaxSize, std::optional<Size>>;
using SetSizeConstraints = Set<tag::SetSizeConstraints, platform::WindowSizeConstraints>;
using SetPosition = Set<tag::SetPosition, Position>;
using SetFullscreen = Set<tag::SetFullscreen, bool>;
using SetSimpleFullscreen = Set<tag::SetSimpleFullscreen, bool>;
using SetFocus = Do<tag::SetFocus>;
using SetFocusable = Set<tag::SetFocusable, bool>;
using SetIcon = Set<tag::SetIcon, platform::RgbaImage>;
using SetSkipTaskbar = Set<tag::SetSkipTaskbar, bool>;
using SetCursorGrab = Set<tag::SetCursorGrab, bool>;
using SetCursorVisible = Set<tag::SetCursorVisible, bool>;
using SetCursorIcon = Set<tag::SetCursorIcon, platform::CursorIcon>;
using SetCursorPosition = Set<tag::SetCursorPosition, Position>;
using SetIgnoreCursorEvents = Set<tag::SetIgnoreCursorEvents, bool>;
using SetBadgeCount = Set<tag::SetBadgeCount, std::optional<std::int64_t>>;
using SetBadgeLabel = Set<tag::SetBadgeLabel, std::optional<std::string>>;
using SetOverlayIcon = Set<tag::SetOverlayIcon, std::optional<platform::RgbaImage>>;
using SetProgressBar = Set<tag::SetProgressBar, platform::ProgressBarStatus>;
using SetTitleBarStyle = Set<tag::SetTitleBarStyle, platform::TitleBarStyle>;
using SetTrafficLightPosition = Set<tag::SetTrafficLightPosition, Position>;
using SetTheme = Set<tag::SetTheme, std::optional<platform::Theme>>;
using SetBackgroundColor = Set<tag::SetBackgroundColor, std::optional<platform::Rgba>>;
using StartDragging = Do<tag::StartDragging>;
using StartResizeDragging = Set<tag::StartResizeDragging, platform::ResizeDirection>;
using RequestRedraw = Do<tag::RequestRedraw>;

}  // namespace window_message

// The 74 window operations, in order (the index is the operation's number).
using WindowMessage = std::variant<
    window_message::AddEventListener, window_message::ScaleFactor, window_message::InnerPosition,
    window_message::OuterPosition, window_message::InnerSize, window_message::OuterSize,
    window_message::IsFullscreen, window_message::IsMinimized, window_message::IsMaximized,
    window_message::IsFocused, window_message::IsDecorated, window_message::IsResizable,
    window_message::IsMaximizable, window_message::IsMinimizable, window_message::IsClosable,
    window_message::IsVisible, window_message::Title, window_message::CurrentMonitor,
    window_message::PrimaryMonitor, window_message::MonitorFromPoint,
    window_message::AvailableMonitors, window_message::WindowHandle, window_message::Theme,
    window_message::IsEnabled, window_message::IsAlwaysOnTop, window_message::Center,
    window_message::RequestUserAttention, window_message::SetEnabled,
    window_message::SetResizable, window_message::SetMaximizable, window_message::SetMinimizable,
    window_message::SetClosable, window_message::SetTitle, window_message::Maximize,
    window_message::Unmaximize, window_message::Minimize, window_message::Unminimize,
    window_message::Show, window_message::Hide, window_message::Close, window_message::Destroy,
    window_message::SetDecorations, window_message::SetShadow, window_message::SetAlwaysOnBottom,
    window_message::SetAlwaysOnTop, window_message::SetVisibleOnAllWorkspaces,
    window_message::SetContentProtected, window_message::SetSize, window_message::SetMinSize,
    window_message::SetMaxSize, window_message::SetSizeConstraints, window_message::SetPosition,
    window_message::SetFullscreen, window_message::SetSimpleFullscreen, window_message::SetFocus,
    window_message::SetFocusable, window_message::SetIcon, window_message::SetSkipTaskbar,
    window_message::SetCursorGrab, window_message::SetCursorVisible,
    window_message::SetCursorIcon, window_message::SetCursorPosition,
    window_message::SetIgnoreCursorEvents, window_message::SetBadgeCount,
    window_message::SetBadgeLabel, window_message::SetOverlayIcon, window_message::SetProgressBar,
    window_message::SetTitleBarStyle, window_message::SetTrafficLightPosition,
    window_message::SetTheme, window_message::SetBackgroundColor, window_message::StartDragging,
    window_message::StartResizeDragging, window_message::RequestRedraw>;
// Pins the count, so an added or removed alternative fails to compile here instead of silently
// shifting operation numbers. The count in the comment above must change with it.
static_assert(std::variant_size_v<WindowMessage> == 74);

// Operations on one web view, in their fixed order.
namespace webview_message {
// The same key-and-listener pair as the window form, stored in the web view's own listener table.
struct AddEventListener { ListenerId id; WebviewEventListener listener; };
struct EvaluateScript { std::string script; };
// Cookie reads answer with a RuntimeResult because the native web view can fail. The handler maps
// any failure to FailedToReceiveMessage.
struct CookiesForUrl { std::string url; Reply<RuntimeResult<std::vector<platform::Cookie>>> reply; };
struct Cookies { Reply<RuntimeResult<std::vector<platform::Cookie>>> reply; };
struct SetCookie { platform::Cookie cookie; };
struct DeleteCookie { platform::Cookie cookie; };
// The message handler skips this alternative and the next one; they are delivered by the event
// handler instead.
struct WebviewEvent { runtime::WebviewEvent event; };
// Focus or drag-and-drop raised for the window whose content the web view is.
struct SynthesizedWindowEvent { std::variant<window_events::Focused, window_events::DragDrop> event; };
struct Navigate { std::string url; };
struct Reload {};
struct Print {};
struct Close {};
struct Show {};
struct Hide {};
// SetPosition and SetSize each replace one half of the web view's current bounds and keep the
// other half; SetBounds replaces both.
struct SetPosition { Position position; };
struct SetSize { Size size; };
struct SetBounds { Rect bounds; };
struct SetFocus {};
// Needs both windows, so the handler deals with it before its usual single-window lookup. The
// reply is empty on success and FailedToReceiveMessage on any failure.
struct Reparent { WindowId window_id; Reply<RuntimeResult<void>> reply; };
// True records auto-resize bounds from the current layout; false clears them.
struct SetAutoResize { bool auto_resize; };
struct SetZoom { double scale; };
struct SetBackgroundColor { std::optional<platform::Rgba> color; };
struct ClearAllBrowsingData {};
// Url and Bounds come back as the web view reports them. Position and Size are converted to
// physical pixels using the window's scale factor.
struct Url { Reply<RuntimeResult<std::string>> reply; };
struct Bounds { Reply<RuntimeResult<Rect>> reply; };
struct Position { Reply<RuntimeResult<PhysicalPosition<std::int32_t>>> reply; };
struct Size { Reply<RuntimeResult<PhysicalSize<std::uint32_t>>> reply; };
// Runs arbitrary code on the main thread with the native web view and its native window. It is
// skipped when the window has no native window.
struct WithWebview {
  std::move_only_function<void(platform::NativeWebview&, platform::NativeWindow&)> callback;
};
}  // namespace webview_message

using WebviewMessage = std::variant<
    webview_message::AddEventListener, webview_message::EvaluateScript,
    webview_message::CookiesForUrl, webview_message::Cookies, webview_message::SetCookie,
    webview_message::DeleteCookie, webview_message::WebviewEvent,
    webview_message::SynthesizedWindowEvent, webview_message::Navigate, webview_message::Reload,
    webview_message::Print, webview_message::Close, webview_message::Show, webview_message::Hide,
    webview_message::SetPosition, webview_message::SetSize, webview_message::SetBounds,
    webview_message::SetFocus, webview_message::Reparent, webview_message::SetAutoResize,
    webview_message::SetZoom, webview_message::SetBackgroundColor,
    webview_message::ClearAllBrowsingData, webview_message::Url, webview_message::Bounds,
    webview_message::Position, webview_message::Size, webview_message::WithWebview>;
static_assert(std::variant_size_v<WebviewMessage> == 28);

// Application-wide operations.
namespace application_message {
struct Show {};
struct Hide {};
// Not a Reply: the event loop finishes the fetch later and calls done with the result, so the
// handler returns before the answer exists.
struct FetchDataStoreIdentifiers {
  std::move_only_function<void(RuntimeResult<std::vector<platform::DataStoreIdentifier>>)> done;
};
// done receives either an empty success or FailedToRemoveDataStore.
struct RemoveDataStore {
  platform::DataStoreIdentifier id;
  std::move_only_function<void(RuntimeResult<void>)> done;
};
}  // namespace application_message

using ApplicationMessage =
    std::variant<application_message::Show, application_message::Hide,
                 application_message::FetchDataStoreIdentifiers,
                 application_message::RemoveDataStore>;

namespace event_loop_target_message {
// The cursor position for the whole loop, in physical pixels held as doubles.
struct CursorPosition { Reply<RuntimeResult<PhysicalPosition<double>>> reply; };
// The theme for the whole loop; nullopt is passed through to the loop as is.
struct SetTheme { std::optional<platform::Theme> theme; };
// Device events reach no one on this platform.
struct SetDeviceEventFilter {};
}  // namespace event_loop_target_message

using EventLoopTargetMessage =
    std::variant<event_loop_target_message::CursorPosition, event_loop_target_message::SetTheme,
                 event_loop_target_message::SetDeviceEventFilter>;

// Builds a window on the main thread (window creation).
using WindowCreator = std::move_only_function<RuntimeResult<WindowWrapper>(RuntimeContext&)>;
// Builds a web view into an existing window on the main thread.
using WebviewCreator =
    std::move_only_function<RuntimeResult<WebviewWrapper>(RuntimeContext&, WindowWrapper&)>;

// The unit posted to the event loop.
namespace message {
// Arbitrary work, run on the main thread at the moment the message is handled.
struct Task { std::move_only_function<void()> callback; };
struct SetActivationPolicy { platform::ActivationPolicy policy; };
struct SetDockVisibility { bool visible; };
// Never handled by the main-thread message handler, which aborts if it receives one.
struct RequestExit { std::int32_t code; };
struct Application { ApplicationMessage message; };
// window_id is the runtime's own id and a key of the context's window table, not the native
// window's id.
struct Window { WindowId window_id; WindowMessage message; };
struct Webview { WindowId window_id; WebviewId webview_id; WebviewMessage message; };
struct EventLoopWindowTarget { EventLoopTargetMessage message; };
// The creator receives the context and the existing window's wrapper; a successful result is
// appended to that window's web view list.
struct CreateWebview { WindowId window_id; WebviewCreator create; };
// window_id is assigned before the window exists. The created wrapper is stored under it,
// replacing any entry already there.
struct CreateWindow { WindowId window_id; WindowCreator create; };
// A window with no web view. attributes is called on the main thread to get the label and window
// attributes, and the reply receives a weak pointer, so the caller never extends the native
// window's lifetime.
struct CreateRawWindow {
  WindowId window_id;
  std::move_only_function<std::pair<std::string, platform::WindowAttributes>()> attributes;
  Reply<std::weak_ptr<platform::NativeWindow>> reply;
};
// An any-typed message that the message handler ignores.
struct UserEvent { std::any message; };
}  // namespace message

using Message =
    std::variant<message::Task, message::SetActivationPolicy, message::SetDockVisibility,
                 message::RequestExit, message::Application, message::Window, message::Webview,
                 message::EventLoopWindowTarget, message::CreateWebview, message::CreateWindow,
                 message::CreateRawWindow, message::UserEvent>;

}  // namespace arvel::runtime
