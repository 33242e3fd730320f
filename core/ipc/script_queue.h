#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/dispatch.h"

namespace arvel {

// How a queued script may be evaluated.
enum class ScriptJoin {
  // Well-formed text the framework made (answers, channel messages, events): evaluated together
  // with its neighbours.
  Join,
  // Text that may not parse: evaluated on its own, so that its syntax error stays its own.
  Alone,
};

// The scripts the bridge sends to one web view's page, in one ordered queue: the first script
// queued posts one operation to the main thread, and everything queued until it runs goes with
// it; the web view evaluates the joinable scripts of a run together (the GTK shell as one
// evaluation). Small channel messages, answers and events thus cost one main-thread hop per turn
// of the loop, not one each, and they reach the page in the order they were queued.
//
// Usable from any thread; copies share the queue.
class ScriptQueue {
 public:
  explicit ScriptQueue(runtime::WebviewDispatch dispatcher);

  // Queues `script`; fails when the operation could not be posted (the loop has ended).
  runtime::RuntimeResult<void> push(std::string script, ScriptJoin join = ScriptJoin::Join) const;

 private:
  // Consecutive scripts of one kind: joinable ones together, an `Alone` one by itself.
  struct Run {
    std::vector<std::string> scripts;
    ScriptJoin join;
  };
  struct State {
    std::mutex mutex;          // guards the members below; taken alone
    std::vector<Run> pending;  // queued since the last operation was posted, in order
    bool posted = false;       // an operation is posted and has not taken `pending` yet
  };
  struct Drain;

  runtime::WebviewDispatch m_dispatcher;
  std::shared_ptr<State> m_state;
};

}  // namespace arvel
