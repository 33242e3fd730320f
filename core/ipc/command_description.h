#pragma once

// What a declared command says about itself: its name, how it runs, its arguments (key, kind,
// TypeScript type) and its result. Read by the page bindings generator; the types are written
// only when asked for (`type()` and `result()` are functions).

#include <string>
#include <string_view>
#include <vector>

namespace arvel {

enum class Execution;

struct ParamDescription {
  enum class Kind {
    Value,    // a member of the payload, named by `key`
    Channel,  // a channel id in the payload member `key`
    Raw,      // the whole request (payload and headers)
    Implicit  // the caller's window, web view, the application, managed state, its grants
  };
  Kind kind = Kind::Implicit;
  std::string_view key;
  std::string (*type)() = nullptr;  // the TypeScript type of a value; null for the other kinds
  bool optional = false;            // the member may be left out
};

struct CommandDescription {
  std::string name;
  Execution execution;
  std::vector<ParamDescription> params;
  std::string (*result)() = nullptr;  // the TypeScript type of the answer
};

}  // namespace arvel
