/*
 * Implements how a request is answered. Every resolve and reject ends in return_result, which
 * takes the responder out of the state shared by all resolver copies and calls it. Only the first
 * answer reaches the transport; later ones find the slot empty. If no copy answered, the shared
 * state's destructor sends an error response itself.
 */
#include "core/ipc/invoke.h"

#include <nlohmann/json.hpp>

namespace arvel {

std::expected<std::string, std::string> serialize_answer(const json::Value& value) {
  try {
    // dump throws on a string that is not valid UTF-8. Its text is returned so the caller can
    // reject instead.
    return value.dump();
  } catch (const nlohmann::json::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

InvokeResolver::Shared::Shared(Webview webview_, OwnedInvokeResponder responder_,
                               std::string command_, CallbackFn callback_, CallbackFn error_)
    : webview(std::move(webview_)),
      command(std::move(command_)),
      callback(callback_),
      error(error_),
      responder(std::move(responder_)) {}

InvokeResolver::Shared::~Shared() {
  // The last copy went away unanswered: a command lost its resolver (or threw it away).
  if (responder) {
    (*responder)(webview, command,
                 InvokeResponse::error(json::Value("command " + command + " ended without an answer")),
                 callback, error);
  }
}

InvokeResolver::InvokeResolver(Webview webview, OwnedInvokeResponder responder, std::string command,
                               CallbackFn callback, CallbackFn error)
    : m_shared(std::make_shared<Shared>(std::move(webview), std::move(responder), std::move(command),
                                        callback, error)) {}

bool InvokeResolver::answered() const {
  std::lock_guard lock(m_shared->mutex);
  // An empty responder slot is the only record that an answer was given.
  return !m_shared->responder;
}

void InvokeResolver::resolve(const json::Value& value) const {
  auto text = serialize_answer(value);
  if (!text) {
    // A value that cannot be serialized turns the ok answer into a rejection carrying the
    // serializer's text.
    reject(std::move(text.error()));
    return;
  }
  resolve_json_text(std::move(*text));
}

void InvokeResolver::resolve_json_text(std::string text) const {
  return_result(InvokeResponse::ok_json(std::move(text)));
}

void InvokeResolver::resolve_raw(std::vector<std::uint8_t> bytes) const {
  return_result(InvokeResponse::ok_raw(std::move(bytes)));
}

void InvokeResolver::resolve_body(InvokeResponseBody body) const {
  return_result(InvokeResponse{InvokeResponse::Ok{std::move(body)}});
}

void InvokeResolver::reject_error(InvokeError error) const {
  return_result(InvokeResponse::error(std::move(error.value)));
}

void InvokeResolver::return_result(InvokeResponse response) const {
  std::optional<OwnedInvokeResponder> responder;
  {
    std::lock_guard lock(m_shared->mutex);
    // Swapping under the mutex means that when two threads answer at once, only one gets the
    // responder. The responder is then called outside the lock, so a slow or reentrant responder
    // does not hold the mutex.
    responder.swap(m_shared->responder);
  }
  // A second answer finds the slot empty: the first one stands.
  if (!responder) return;
  (*responder)(m_shared->webview, m_shared->command, std::move(response), m_shared->callback,
               m_shared->error);
}

}  // namespace arvel
