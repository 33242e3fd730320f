#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/app/error.h"
#include "core/ipc/invoke_request.h"
#include "core/ipc/ipc_response.h"
#include "core/webview/webview.h"
#include "utils/acl/resolved_access_list.h"

namespace arvel {

// The error value of a failed command: a JSON value, usually a text.
struct InvokeError {
  json::Value value;

  [[nodiscard]] static InvokeError from_text(std::string text) {
    return InvokeError{json::Value(std::move(text))};
  }
  [[nodiscard]] static InvokeError from_error(const Error& error) {
    return from_text(error.message());
  }
  friend bool operator==(const InvokeError&, const InvokeError&) = default;
};

// Raw bytes a command answers with; they reach the page as an ArrayBuffer.
struct RawResponse {
  std::vector<std::uint8_t> bytes;
};

// Who asks, for what, with which arguments. Shared by the argument decoders of one request.
struct InvokeMessage {
  Webview webview;
  // The command name: the part after the bar for a plugin command, the whole text otherwise.
  std::string command;
  InvokeBody payload;
  HeaderMap headers;

  [[nodiscard]] const AppHandle& app() const { return webview.app_handle(); }
};

// How a request is answered. Copies share one responder slot: whichever copy answers first
// takes the responder; later answers find the slot empty and are dropped. When the last copy goes
// away without an answer, the request is rejected, so that a page never waits for ever on a
// command that forgot to answer.
class InvokeResolver {
 public:
  InvokeResolver(Webview webview, OwnedInvokeResponder responder, std::string command,
                 CallbackFn callback, CallbackFn error);

  [[nodiscard]] const Webview& webview() const { return m_shared->webview; }
  [[nodiscard]] const std::string& command() const { return m_shared->command; }
  [[nodiscard]] CallbackFn callback() const { return m_shared->callback; }
  [[nodiscard]] CallbackFn error() const { return m_shared->error; }
  // Whether an answer was already given.
  [[nodiscard]] bool answered() const;

  // Ok with a value serialized to JSON text; a value that cannot be serialized (a string that is
  // not UTF-8) answers the serialization error's text instead.
  void resolve(const json::Value& value) const;
  // Ok with JSON text that is already serialized.
  void resolve_json_text(std::string text) const;
  void resolve_raw(std::vector<std::uint8_t> bytes) const;
  void resolve_body(InvokeResponseBody body) const;
  void reject(std::string text) const { reject_error(InvokeError::from_text(std::move(text))); }
  void reject_error(InvokeError error) const;
  // The common end of every answer: hands the response to the transport once.
  void return_result(InvokeResponse response) const;

 private:
  struct Shared {
    Shared(Webview webview, OwnedInvokeResponder responder, std::string command, CallbackFn callback,
           CallbackFn error);
    ~Shared();
    Webview webview;
    std::string command;
    CallbackFn callback;
    CallbackFn error;
    mutable std::mutex mutex;
    std::optional<OwnedInvokeResponder> responder;  // emptied by the first answer
  };
  std::shared_ptr<Shared> m_shared;
};

// One routed request: what it asks, how to answer it, and the grants that let it through (none
// for an exempt or unchecked command).
struct Invoke {
  InvokeMessage message;
  InvokeResolver resolver;
  std::optional<std::vector<acl::ResolvedCommand>> acl;
};

// Serializes `value` to JSON text as answers carry it; the serializer's text when it cannot.
[[nodiscard]] std::expected<std::string, std::string> serialize_answer(const json::Value& value);

}  // namespace arvel
