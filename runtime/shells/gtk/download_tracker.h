#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

namespace arvel::runtime::gtk {

// Follows one download for the web view that started it: asks the framework where it goes (or
// whether it goes at all) and reports how it ended, once. Lives as long as the download object.
class DownloadTracker {
 public:
  using Started = std::function<bool(const std::string& url, std::string& destination)>;
  using Completed =
      std::function<void(const std::string& url, std::optional<std::string> path, bool success)>;

  static void attach(WebKitDownload* download, Started started, Completed completed);

 private:
  DownloadTracker(Started started, Completed completed)
      : m_started(std::move(started)), m_completed(std::move(completed)) {}
  void complete(WebKitDownload* download, bool success);

  static gboolean on_decide_destination(WebKitDownload*, gchar* suggested_filename, gpointer self);
  static void on_created_destination(WebKitDownload*, gchar* destination, gpointer self);
  static void on_failed(WebKitDownload*, GError*, gpointer self);
  static void on_finished(WebKitDownload*, gpointer self);

  Started m_started;
  Completed m_completed;
  std::optional<std::string> m_path;
  bool m_denied = false;
  bool m_reported = false;
};

}  // namespace arvel::runtime::gtk
