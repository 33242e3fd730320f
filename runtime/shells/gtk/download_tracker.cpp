/*
 * Ties a DownloadTracker to one WebKitDownload as object data, so the tracker is deleted with the
 * download, and sends four download signals to it. decide-destination asks the Started callback to
 * accept, change or refuse a path built from the user's download folder. created-destination
 * records the path actually used. failed and finished both go through complete, which reports at
 * most once and never for a refused download.
 */
#include "runtime/shells/gtk/download_tracker.h"

#include "runtime/shells/gtk/g_object_ptr.h"

namespace arvel::runtime::gtk {
namespace {

std::string download_url(WebKitDownload* download) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  // A download without a request reports an empty URL.
  return request ? to_string(webkit_uri_request_get_uri(request)) : std::string();
}

// WebKit gives destinations as paths or as "file://" URIs.
std::string to_path(const char* destination) {
  // Any other destination, or a file URI that GLib cannot convert, is returned unchanged.
  if (g_str_has_prefix(destination, "file://")) {
    if (const GCharPtr path(g_filename_from_uri(destination, nullptr, nullptr)); path) {
      return path.get();
    }
  }
  return destination;
}

}  // namespace

void DownloadTracker::attach(WebKitDownload* download, Started started, Completed completed) {
  auto* tracker = new DownloadTracker(std::move(started), std::move(completed));
  // The download owns the tracker; its handlers go when the download is disposed.
  g_object_set_data_full(G_OBJECT(download), "arvel-download-tracker", tracker,
                         [](gpointer p) { delete static_cast<DownloadTracker*>(p); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), tracker);
  g_signal_connect(download, "created-destination", G_CALLBACK(on_created_destination), tracker);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), tracker);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), tracker);
}

void DownloadTracker::complete(WebKitDownload* download, bool success) {
  // m_reported turns a second terminal signal into a no-op, so "failed" followed by "finished"
  // gives one report with success false.
  if (m_denied || m_reported) return;
  m_reported = true;
  // Falls back to the download's own destination when created-destination never supplied a path.
  if (!m_path) {
    if (const char* destination = webkit_download_get_destination(download)) {
      m_path = to_path(destination);
    }
  }
  if (m_completed) m_completed(download_url(download), m_path, success);
}

gboolean DownloadTracker::on_decide_destination(WebKitDownload* download, gchar* suggested_filename,
                                                gpointer self) {
  auto* tracker = static_cast<DownloadTracker*>(self);
  // Without a Started callback the download cannot be refused.
  if (!tracker->m_started) return FALSE;  // WebKit's own choice: the download directory
  const char* directory = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  // Example: suggestion "report.pdf" and download folder /home/u/Downloads give
  // "/home/u/Downloads/report.pdf". Without a download folder the home directory is used; without
  // a suggestion the file is named "download".
  const GCharPtr suggested(g_build_filename(directory ? directory : g_get_home_dir(),
                                            suggested_filename ? suggested_filename : "download",
                                            nullptr));
  std::string destination(suggested.get());
  // The callback may rewrite `destination` in place; WebKit gets the result as a plain path.
  if (!tracker->m_started(download_url(download), destination)) {
    tracker->m_denied = true;
    webkit_download_cancel(download);
    // TRUE stops further handlers, WebKit's default choice among them.
    return TRUE;
  }
  webkit_download_set_destination(download, destination.c_str());
  return TRUE;
}

void DownloadTracker::on_created_destination(WebKitDownload*, gchar* destination, gpointer self) {
  if (destination) static_cast<DownloadTracker*>(self)->m_path = to_path(destination);
}

void DownloadTracker::on_failed(WebKitDownload* download, GError*, gpointer self) {
  static_cast<DownloadTracker*>(self)->complete(download, false);
}

void DownloadTracker::on_finished(WebKitDownload* download, gpointer self) {
  // After a failure WebKit reports "finished" too; the failure was already reported.
  static_cast<DownloadTracker*>(self)->complete(download, true);
}

}  // namespace arvel::runtime::gtk
