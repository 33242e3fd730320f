/*
 * Routes one command request from a web view. It classifies the request's origin against the base
 * URL and the registered URI scheme protocols, and drops requests whose invoke key does not match.
 * It then resolves access under the authority lock and hands the request to a plugin or to the
 * application's handler. After the key check, every rejection goes through a copy of the request's
 * resolver. That copy is taken before the Invoke is handed off, because the handler may move the
 * Invoke away.
 */
#include "core/ipc/dispatch.h"

#include <cstdio>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/ipc/request_origin.h"
#include "core/ipc/runtime_authority.h"
#include "core/manager/app_manager.h"
#include "core/manager/webview_manager.h"
#include "utils/guard_user_call.h"

namespace arvel {
namespace {

// One line on standard error; the expected key is never written.
void report_key_mismatch(std::string_view received) {
  // The received key is dumped as a quoted JSON string with invalid UTF-8 replaced, so any bytes
  // in it stay on one line.
  const std::string shown =
      json::Value(std::string(received)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::fputs(fmt::format("the invoke key of an IPC request did not match; received {}\n", shown)
                 .c_str(),
             stderr);
}

}  // namespace

void on_message(const Webview& webview, InvokeRequest request, OwnedInvokeResponder responder) {
  const AppHandle& app = webview.app_handle();
  AppManager& manager = app.manager();

  const RequestOrigin origin = classify_origin(
      request.url, manager.base_url(), [&manager](std::string_view scheme) {
        return manager.webviews().has_uri_scheme_protocol(scheme);
      });

  // This check runs before the resolver is built. A mismatched request therefore gets no answer at
  // all, not even the resolver's fallback rejection.
  if (request.invoke_key != manager.webviews().invoke_key()) {
    report_key_mismatch(request.invoke_key);
    return;
  }

  InvokeResolver resolver(webview, std::move(responder), request.command, request.callback,
                          request.error);
  Invoke invoke{InvokeMessage{webview, request.command, std::move(request.body),
                              std::move(request.headers)},
                std::move(resolver), std::nullopt};

  bool has_app_acl = false;
  {
    std::lock_guard authority_lock(manager.authority_mutex());
    const std::string window_label = webview.window_label();
    // The grants depend on the command, the hosting window's label, the web view's label and the
    // origin. Reading has_app_acl under the same lock keeps both answers from one authority state.
    invoke.acl = manager.authority().resolve_access(request.command, window_label,
                                                    webview.label(), origin);
    has_app_acl = manager.authority().has_app_acl();
  }

  auto access = check_command_access(request.command, invoke.acl, has_app_acl);
  if (!access) {
    invoke.resolver.reject(std::move(access.error()));
    return;
  }

  if (access->kind == CommandKind::plugin) {
    const std::string plugin(access->plugin);
    const std::string command(access->command);
    // The plugin sees only its own command name, not the plugin-qualified text.
    invoke.message.command = command;
    const InvokeResolver resolver_copy = invoke.resolver;
    const auto handled = manager.plugins().extend_api(plugin, invoke);
    // An empty result means no plugin has that name; false means the plugin has no such command.
    if (!handled) {
      resolver_copy.reject("plugin " + plugin + " not found");
    } else if (!*handled) {
      resolver_copy.reject("Command " + command + " not found");
    }
    return;
  }

  const InvokeResolver resolver_copy = invoke.resolver;
  const auto& handler = manager.invoke_handler();
  // With no handler installed, every non-plugin command is unknown.
  if (!handler) return resolver_copy.reject("Command " + request.command + " not found");
  // The application's own handler: one that throws has answered with the exception's text.
  auto handled =
      guard_user_call("the application's command handler", [&] { return handler(invoke); });
  if (!handled) {
    resolver_copy.reject(std::move(handled.error()));
  } else if (!*handled) {
    resolver_copy.reject("Command " + request.command + " not found");
  }
}

}  // namespace arvel
