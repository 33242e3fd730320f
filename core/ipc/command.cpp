/*
 * Holds the non-template parts of command handling: failure texts for bad arguments and missing
 * state, the lookup of a value argument's payload member, and channel decoding. The header's
 * templated decoders call these once per argument. It also holds how a command set runs or queues
 * a named command and lists what each command declares.
 */
#include "core/ipc/command.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/app/task_runtime.h"
#include "utils/try.h"

namespace arvel {
namespace command_detail {

InvokeError invalid_args(const CommandItem& item, std::string cause) {
  return InvokeError::from_error(
      error::InvalidArgs{std::string(item.name), std::string(item.key), std::move(cause)});
}

std::expected<const json::Value*, InvokeError> find_member(const CommandItem& item,
                                                           bool optional) {
  const std::string name(item.name);
  const std::string key(item.key);
  // A value argument with an empty key may only be optional. A required one is rejected before the
  // payload is looked at.
  if (!optional && key.empty()) {
    return std::unexpected(invalid_args(
        item, "command " + name + " has an argument with no name with a non-optional value"));
  }
  const json::Value* payload = item.message.payload.as_json();
  // A bytes payload has no members, so any value argument fails here, even an optional one.
  if (payload == nullptr) {
    return std::unexpected(invalid_args(item, "command " + name + " expected a value for key " +
                                                  key + " but the IPC call used a bytes payload"));
  }
  // A JSON payload that is not an object counts as having no such member. The caller then decides
  // whether a missing key is an error.
  if (!payload->is_object()) return nullptr;
  auto it = payload->find(key);
  if (it == payload->end()) return nullptr;
  // JSON null counts as absent only for an optional argument. A required one passes null on to its
  // decoder.
  if (optional && it->is_null()) return nullptr;
  return &*it;
}

InvokeError state_not_managed(const CommandItem& item) {
  return InvokeError::from_text(fmt::format(
      "state not managed for field `{}` on command `{}`. You must call `.manage()` before using "
      "this command",
      item.key, item.name));
}

std::expected<Channel, InvokeError> decode_channel(const CommandItem& item) {
  // The channel id is decoded as a required string member. A text that JavaScriptChannelId cannot
  // parse gets its own rejection message.
  auto text = ARVEL_TRY(decode_arg(param::Value<std::string>{item.key}, item));
  auto id = JavaScriptChannelId::parse(text);
  if (!id) return std::unexpected(InvokeError::from_text(invalid_channel_message(text)));
  return Channel::create(item.message.webview, id->id);
}

}  // namespace command_detail

bool CommandSet::handle(Invoke& invoke) const {
  auto it = m_commands.find(invoke.message.command);
  if (it == m_commands.end()) return false;
  const Entry& entry = it->second;
  if (entry.execution == Execution::Inline) {
    (*entry.run)(invoke);
  } else {
    // The posted task moves the request in and copies the shared run function. The command
    // therefore survives even if this set's entry is replaced, and the caller's Invoke is left
    // moved-from.
    task_runtime::post([run = entry.run, invoke = std::move(invoke)] { (*run)(invoke); });
  }
  return true;
}

std::vector<CommandDescription> CommandSet::descriptions() const {
  std::vector<CommandDescription> out;
  out.reserve(m_commands.size());
  for (const auto& [name, entry] : m_commands) out.push_back(entry.description);
  // Sorting by name gives a fixed order; the unordered map's iteration order is unspecified.
  std::ranges::sort(out, {}, &CommandDescription::name);
  return out;
}

}  // namespace arvel
