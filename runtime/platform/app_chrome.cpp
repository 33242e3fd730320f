/*
 * Base dock setters: each only records its value in `m_dock`, which `dock()` reports, so shells
 * that override them call these first.
 */
#include "runtime/platform/app_chrome.h"

#include <string>

namespace arvel::runtime::platform {

void AppChrome::set_activation_policy(ActivationPolicy policy) {
  m_dock.activation_policy = policy;
}

void AppChrome::set_dock_visibility(bool visible) {
  m_dock.visible = visible;
}

void AppChrome::set_badge_count(std::optional<std::int64_t> count) {
  m_dock.badge_count = count;
  // Count and label change together: a count of 5 gives the label "5", and none clears both.
  m_dock.badge_label = count ? std::optional(std::to_string(*count)) : std::nullopt;
}

void AppChrome::set_badge_label(std::optional<std::string> label) {
  // Setting a label clears the count, so `dock()` then reports only the label.
  m_dock.badge_count.reset();
  m_dock.badge_label = std::move(label);
}

void AppChrome::set_progress_bar(ProgressBarStatus status) {
  m_dock.progress_bar = status;
}

}  // namespace arvel::runtime::platform
