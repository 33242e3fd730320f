/*
 * Implements every platform interface on one object that drives a shared simulated desktop. Proxy
 * payloads, window events and deferred tasks all pass through the desktop's queue. run_return and
 * pump drain that queue in passes through iterate, which hands events to the handler, runs tasks
 * without it, and ends the loop through finish once the control flow asks to exit. Windows, web
 * views and status items are created against the desktop, while data stores, menus and
 * test-controlled failures live in the shell's own options and fields. Most entry points end the
 * process when they are called off the loop's thread.
 */
#include "runtime/shells/headless/headless_shell.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "runtime/platform/data_store.h"

namespace arvel::runtime::headless {

using platform::ShellEvent;
namespace shell_event = platform::shell_event;

namespace {

class HeadlessEventLoopProxy final : public platform::EventLoopProxy {
 public:
  explicit HeadlessEventLoopProxy(std::shared_ptr<HeadlessEventQueue> queue)
      : m_queue(std::move(queue)) {}
  // The proxy shares the queue, not the shell, so it can outlive the shell. After the queue
  // closes, the payload is refused and send returns false.
  bool send(std::unique_ptr<platform::UserPayload> payload) override {
    return m_queue->push(ShellEvent{shell_event::UserEvent{std::move(payload)}});
  }

 private:
  std::shared_ptr<HeadlessEventQueue> m_queue;
};

}  // namespace

std::unique_ptr<HeadlessShell> HeadlessShell::create(HeadlessOptions options) {
  // Uses new rather than make_unique because the constructor is private.
  return std::unique_ptr<HeadlessShell>(new HeadlessShell(std::move(options)));
}

// m_options is declared before m_desktop, so it is already moved in when the desktop is built from
// it. Reordering those members would build the desktop from a moved-from value.
HeadlessShell::HeadlessShell(HeadlessOptions options)
    : m_options(std::move(options)), m_desktop(std::make_shared<HeadlessDesktop>(m_options)) {}

HeadlessShell::~HeadlessShell() {
  // Proxies keep the queue alive after the shell is gone, so closing it here is what makes their
  // later sends fail.
  m_desktop->queue()->close();
}

// --- Running ---------------------------------------------------------------------------------

std::shared_ptr<platform::EventLoopProxy> HeadlessShell::create_proxy() {
  return std::make_shared<HeadlessEventLoopProxy>(m_desktop->queue());
}

// Blocks between passes until something is queued or the queue closes. Iterate returns the exit
// code before this wait is reached, so the loop never waits after it has ended.
int HeadlessShell::run_return(const Handler& handler) {
  while (true) {
    if (auto code = iterate(handler)) return *code;
    m_desktop->queue()->wait();
  }
}

std::optional<int> HeadlessShell::pump(const Handler& handler) {
  return iterate(handler);
}

std::optional<int> HeadlessShell::iterate(const Handler& handler) {
  m_desktop->assert_main_thread();
  // Once the loop has ended, every later call returns the same exit code without delivering
  // anything.
  if (m_exit_code) return m_exit_code;
  if (!m_started) {
    m_started = true;
    // The handler may ask to exit already on Init; in that case nothing queued is delivered.
    if (deliver(handler, shell_event::NewEvents{platform::StartCause::Init})) {
      return finish(handler);
    }
  }
  // Entries queued while the handler runs are handled in this pass too.
  while (auto entry = m_desktop->queue()->try_pop()) {
    // Tasks run without the handler seeing them and cannot end the loop, because the exit check
    // follows events only.
    if (auto* task = std::get_if<HeadlessEventQueue::Task>(&*entry)) {
      (*task)();
      continue;
    }
    if (deliver(handler, std::move(std::get<ShellEvent>(*entry)))) return finish(handler);
  }
  // Every pass ends with MainEventsCleared, even when the queue was empty.
  if (deliver(handler, shell_event::MainEventsCleared{})) return finish(handler);
  return std::nullopt;
}

bool HeadlessShell::deliver(const Handler& handler, ShellEvent event) {
  // m_control_flow persists across events and passes, so the handler sees whatever it set on the
  // previous event.
  handler(std::move(event), m_control_flow);
  return m_control_flow.is_exit();
}

int HeadlessShell::finish(const Handler& handler) {
  // What is still queued is dropped; posting fails from here on.
  m_desktop->queue()->close();
  // LoopDestroyed reaches the handler after the queue is closed, so anything the handler posts
  // from it is refused. The exit code is read only after this call.
  handler(shell_event::LoopDestroyed{}, m_control_flow);
  m_exit_code = m_control_flow.exit_code();
  return *m_exit_code;
}

// --- Windows and web views -------------------------------------------------------------------

std::expected<std::shared_ptr<platform::NativeWindow>, RuntimeError> HeadlessShell::create_window(
    const platform::WindowAttributes& attributes) {
  m_desktop->assert_main_thread();
  // The switch is read at each call, so it affects only windows requested after it was set.
  if (m_options.fail_create_window) {
    return std::unexpected(RuntimeError(RuntimeError::Kind::CreateWindow));
  }
  return HeadlessWindow::create(m_desktop, attributes);
}

std::shared_ptr<platform::NativeWebContext> HeadlessShell::create_web_context(
    const std::optional<std::string>& data_directory, bool automation) {
  m_desktop->assert_main_thread();
  auto context = std::make_shared<HeadlessWebContext>(data_directory, automation);
  // A context in a store's directory makes the store exist.
  if (data_directory && m_data_store_root) {
    const std::filesystem::path path(*data_directory);
    if (path.parent_path() == std::filesystem::path(*m_data_store_root)) {
      if (auto id = platform::parse_data_store_name(path.filename().string())) {
        if (std::ranges::find(m_options.data_stores, *id) == m_options.data_stores.end()) {
          m_options.data_stores.push_back(*id);
        }
        m_store_contexts[*id] = context;
      }
    }
  }
  return context;
}

void HeadlessShell::set_data_store_root(std::string directory) {
  m_desktop->assert_main_thread();
  m_data_store_root = std::move(directory);
}

std::optional<std::string> HeadlessShell::data_store_directory(
    const platform::DataStoreIdentifier& id) const {
  if (!m_data_store_root) return std::nullopt;
  // Only joins the two paths; nothing on disk is checked or created.
  return (std::filesystem::path(*m_data_store_root) / platform::data_store_name(id)).string();
}

std::expected<std::shared_ptr<platform::NativeWebview>, RuntimeError> HeadlessShell::create_webview(
    platform::NativeWindow& window, platform::NativeWebContext& context,
    platform::WebviewAttributes attributes, platform::WebviewHandlers handlers, bool as_child) {
  m_desktop->assert_main_thread();
  auto refuse = [](std::string cause) {
    return std::unexpected(RuntimeError(RuntimeError::Kind::CreateWebview, std::move(cause)));
  };
  // Checks run in this order: the forced failure, then whether the window and context belong to
  // this shell, then whether the window is open, then whether the context is held by a shared_ptr.
  if (m_options.fail_create_webview) return refuse(*m_options.fail_create_webview);
  auto* headless_window = dynamic_cast<HeadlessWindow*>(&window);
  auto* headless_context = dynamic_cast<HeadlessWebContext*>(&context);
  if (headless_window == nullptr || headless_context == nullptr) {
    return refuse("the window or web context does not belong to the headless shell");
  }
  if (headless_window->is_closed()) return refuse("the window is closed");
  // weak_from_this gives an empty pointer when the context was not created inside a shared_ptr,
  // and shared ownership is needed to hand the context to the web view.
  auto shared_context = headless_context->weak_from_this().lock();
  if (!shared_context) return refuse("the web context is not shared");
  return HeadlessWebview::create(headless_window->shared_from_this(), std::move(shared_context),
                                 std::move(attributes), std::move(handlers), as_child);
}

std::optional<std::string> HeadlessShell::version() {
  m_desktop->assert_main_thread();
  return m_options.webview_version;
}

// --- Monitors and the pointer ----------------------------------------------------------------

std::optional<platform::Monitor> HeadlessShell::primary_monitor() {
  m_desktop->assert_main_thread();
  return m_desktop->primary_monitor();
}

std::vector<platform::Monitor> HeadlessShell::available_monitors() {
  m_desktop->assert_main_thread();
  return m_desktop->monitors();
}

std::expected<PhysicalPosition<double>, RuntimeError> HeadlessShell::cursor_position() {
  m_desktop->assert_main_thread();
  if (auto position = m_desktop->cursor_position()) return *position;
  return std::unexpected(RuntimeError(RuntimeError::Kind::FailedToGetCursorPosition));
}

// --- The application -------------------------------------------------------------------------

void HeadlessShell::set_theme(std::optional<platform::Theme> theme) {
  m_desktop->assert_main_thread();
  m_desktop->set_app_theme(theme);
}

void HeadlessShell::show_application() {
  m_desktop->assert_main_thread();
  m_desktop->set_application_hidden(false);
}

void HeadlessShell::hide_application() {
  m_desktop->assert_main_thread();
  m_desktop->set_application_hidden(true);
}

void HeadlessShell::set_menu_handlers(platform::MenuHandlers handlers) {
  m_desktop->assert_main_thread();
  m_menu_handlers = std::move(handlers);
}

void HeadlessShell::set_application_menu(platform::MenuNodePtr menu) {
  m_desktop->assert_main_thread();
  m_application_menu = std::move(menu);
}

void HeadlessShell::popup_menu(platform::NativeWindow& window, platform::MenuNodePtr menu,
                               std::optional<PhysicalPosition<double>> position) {
  m_desktop->assert_main_thread();
  // Only the latest popup is kept, replacing the one before. Nothing is displayed or raised.
  m_last_popup = Popup{window.id(), std::move(menu), position};
}

std::expected<std::shared_ptr<platform::NativeStatusItem>, std::string>
HeadlessShell::create_status_item(platform::StatusItemAttributes attributes,
                                  platform::StatusItemEventHandler on_event) {
  m_desktop->assert_main_thread();
  auto item = std::make_shared<HeadlessStatusItem>(m_desktop, std::move(attributes),
                                                   std::move(on_event));
  // Only weak references are kept, so an item lives as long as its caller holds it. Dead entries
  // are pruned each time an item is created.
  std::erase_if(m_status_items, [](const auto& weak) { return weak.expired(); });
  m_status_items.push_back(item);
  return item;
}

std::vector<std::shared_ptr<HeadlessStatusItem>> HeadlessShell::status_items() const {
  m_desktop->assert_main_thread();
  std::vector<std::shared_ptr<HeadlessStatusItem>> out;
  // Items released since they were made are skipped, so the result holds only live items, oldest
  // first.
  for (const auto& weak : m_status_items) {
    if (auto item = weak.lock()) out.push_back(std::move(item));
  }
  return out;
}

std::shared_ptr<HeadlessStatusItem> HeadlessShell::status_item(const std::string& id) const {
  // A linear search; the oldest live item with that id wins.
  for (auto& item : status_items()) {
    if (item->attributes().id == id) return item;
  }
  return nullptr;
}

platform::MenuNodePtr HeadlessShell::application_menu() const {
  m_desktop->assert_main_thread();
  return m_application_menu;
}

std::optional<HeadlessShell::Popup> HeadlessShell::last_popup() const {
  m_desktop->assert_main_thread();
  return m_last_popup;
}

namespace {
// Searches depth-first in child order, so a match nested in an earlier submenu wins over a later
// sibling. Submenus are searched but never returned, even when their own id matches.
platform::MenuNodePtr find_item(const platform::MenuNodePtr& menu, const std::string& id) {
  if (!menu) return nullptr;
  for (const auto& child : menu->children()) {
    if (child->id() == id && child->kind() != platform::MenuNodeKind::Submenu) return child;
    if (child->kind() == platform::MenuNodeKind::Submenu) {
      if (auto found = find_item(child, id)) return found;
    }
  }
  return nullptr;
}
}  // namespace

bool HeadlessShell::activate_menu_item(const std::string& id) {
  m_desktop->assert_main_thread();
  std::vector<platform::MenuNodePtr> shown;
  // Search order: windows in creation order, then the application menu, then the last popup.
  // find_item skips any of these menus that is null.
  for (const auto& window : windows()) shown.push_back(window->menu());
  shown.push_back(m_application_menu);
  if (m_last_popup) shown.push_back(m_last_popup->menu);
  platform::MenuNodePtr item;
  for (const auto& menu : shown) {
    if ((item = find_item(menu, id))) break;
  }
  // The search stops at the first item with that id. If that item is disabled, the call returns
  // false even when an enabled item with the same id is shown in a later menu.
  if (!item || !item->enabled()) return false;
  using platform::MenuNodeKind;
  // Predefined items never reach the activated handler. Only Quit has an effect here, and only
  // when a quit handler is set.
  if (item->kind() == MenuNodeKind::Predefined) {
    if (item->action() == platform::PredefinedAction::Quit && m_menu_handlers.quit) {
      m_menu_handlers.quit();
    }
    return true;
  }
  // A check item is toggled before the activated handler runs, so the handler sees the new checked
  // state.
  if (item->kind() == MenuNodeKind::Check) item->set_checked(!item->checked());
  if (m_menu_handlers.activated) m_menu_handlers.activated(item->id());
  return true;
}

void HeadlessShell::fetch_data_store_identifiers(
    std::function<void(std::expected<std::vector<platform::DataStoreIdentifier>, std::string>)>
        done) {
  m_desktop->assert_main_thread();
  // Deferred work runs only inside this loop's passes, so `this` is alive when it runs.
  m_desktop->defer([this, done = std::move(done)] { done(m_options.data_stores); });
}

void HeadlessShell::remove_data_store(const platform::DataStoreIdentifier& id,
                                      std::function<void(std::expected<void, std::string>)> done) {
  m_desktop->assert_main_thread();
  m_desktop->defer([this, id, done = std::move(done)] {
    const auto context = m_store_contexts.find(id);
    // Being in use is checked first: a store stays while the last web context made for its
    // directory is alive. Otherwise, erase's count tells whether the store was listed at all.
    if (context != m_store_contexts.end() && !context->second.expired()) {
      done(std::unexpected("the data store " + platform::data_store_name(id) +
                           " is in use by a web view"));
    } else if (std::erase(m_options.data_stores, id) == 0) {
      done(std::unexpected(std::string("data store not found")));
    } else {
      done({});
    }
  });
}

// --- For tests -------------------------------------------------------------------------------

std::optional<platform::Theme> HeadlessShell::app_theme() const {
  m_desktop->assert_main_thread();
  return m_desktop->app_theme();
}

bool HeadlessShell::is_application_hidden() const {
  m_desktop->assert_main_thread();
  return m_desktop->application_hidden();
}

std::vector<platform::DataStoreIdentifier> HeadlessShell::data_stores() const {
  m_desktop->assert_main_thread();
  return m_options.data_stores;
}

std::vector<std::shared_ptr<HeadlessWindow>> HeadlessShell::windows() const {
  m_desktop->assert_main_thread();
  return m_desktop->windows();
}

std::shared_ptr<HeadlessWindow> HeadlessShell::window(platform::NativeWindowId id) const {
  m_desktop->assert_main_thread();
  return m_desktop->window(id);
}

void HeadlessShell::add_data_store(const platform::DataStoreIdentifier& id) {
  m_desktop->assert_main_thread();
  // Adding an identifier that is already listed does nothing.
  if (std::find(m_options.data_stores.begin(), m_options.data_stores.end(), id) ==
      m_options.data_stores.end()) {
    m_options.data_stores.push_back(id);
  }
}

void HeadlessShell::set_fail_create_window(bool fail) {
  m_desktop->assert_main_thread();
  // Affects only later create_window calls; windows made earlier stay open.
  m_options.fail_create_window = fail;
}

void HeadlessShell::set_fail_create_webview(std::optional<std::string> cause) {
  m_desktop->assert_main_thread();
  m_options.fail_create_webview = std::move(cause);
}

void HeadlessShell::set_cursor_position(std::optional<PhysicalPosition<double>> position) {
  m_desktop->assert_main_thread();
  m_desktop->set_cursor_position(position);
}

void HeadlessShell::set_system_theme(platform::Theme theme) {
  m_desktop->assert_main_thread();
  m_desktop->set_system_theme(theme);
}

void HeadlessShell::simulate_open_urls(std::vector<std::string> urls) {
  m_desktop->assert_main_thread();
  // Queued like any other event, so the handler sees Opened on a later pass rather than during
  // this call.
  m_desktop->queue()->push(ShellEvent{shell_event::Opened{std::move(urls)}});
}

void HeadlessShell::simulate_reopen() {
  m_desktop->assert_main_thread();
  const auto open = m_desktop->windows();
  // Visibility is read when this call is made, not when the Reopen event is delivered.
  const bool visible = std::any_of(open.begin(), open.end(), [](const auto& w) {
    return w->flag(platform::WindowFlag::Visible);
  });
  m_desktop->queue()->push(ShellEvent{shell_event::Reopen{visible}});
}

}  // namespace arvel::runtime::headless
