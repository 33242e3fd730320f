#include "core/ipc/script_queue.h"

#include <utility>

#include "runtime/platform/native_webview.h"

namespace arvel {

// The operation a push posted. Dropped without running (the web view went away, the loop ended),
// it empties the queue, so that a later script posts again.
struct ScriptQueue::Drain {
  std::shared_ptr<State> state;

  explicit Drain(std::shared_ptr<State> s) : state(std::move(s)) {}
  Drain(Drain&&) noexcept = default;
  Drain& operator=(Drain&&) = delete;
  ~Drain() {
    if (state) (void)take();
  }

  std::vector<Run> take() {
    std::vector<Run> runs;
    std::lock_guard lock(state->mutex);
    runs.swap(state->pending);
    state->posted = false;
    return runs;
  }
};

ScriptQueue::ScriptQueue(runtime::WebviewDispatch dispatcher)
    : m_dispatcher(std::move(dispatcher)), m_state(std::make_shared<State>()) {}

runtime::RuntimeResult<void> ScriptQueue::push(std::string script, ScriptJoin join) const {
  {
    std::lock_guard lock(m_state->mutex);
    auto& pending = m_state->pending;
    if (join == ScriptJoin::Join && !pending.empty() && pending.back().join == ScriptJoin::Join) {
      pending.back().scripts.push_back(std::move(script));
    } else {
      pending.push_back(Run{{}, join});
      pending.back().scripts.push_back(std::move(script));
    }
    if (std::exchange(m_state->posted, true)) return {};
  }
  return m_dispatcher.post([drain = Drain{m_state}](runtime::WebviewAccess& access) mutable {
    std::vector<Run> runs = drain.take();
    drain.state.reset();  // taken: a push from now on posts again
    for (auto& run : runs) {
      runtime::dispatch_detail::log_failure(
          "failed to evaluate script: ",
          run.join == ScriptJoin::Join ? access.webview.evaluate_scripts(std::move(run.scripts))
                                       : access.webview.evaluate_script(run.scripts.front()));
    }
  });
}

}  // namespace arvel
