/*
 * Connects the platform cookie type to WebKit's asynchronous cookie manager. Each public function
 * converts its input if needed, allocates a Call on the heap to hold the caller's callback, and
 * starts the WebKit operation with a templated completion function and the Call as user data. When
 * WebKit completes, list_ready or change_ready takes the Call back, calls the matching finish
 * function, and turns the raw list or flag and the GError into a std::expected. That result goes
 * to the callback under guard_user_call, and the Call is deleted when the completion function
 * returns.
 */
#include "runtime/shells/gtk/cookie_jar.h"

#include <memory>

#include "runtime/shells/gtk/g_object_ptr.h"
#include "runtime/shells/gtk/main_thread.h"
#include "utils/guard_user_call.h"

namespace arvel::runtime::gtk::cookie_jar {
namespace {

using SoupCookiePtr = GOwned<SoupCookie, soup_cookie_free>;

// Frees a cookie list from WebKit together with every SoupCookie in it, so CookieListPtr releases
// the list and its elements as one.
struct CookieListDeleter {
  void operator()(GList* list) const {
    g_list_free_full(list, [](gpointer c) { soup_cookie_free(static_cast<SoupCookie*>(c)); });
  }
};
using CookieListPtr = std::unique_ptr<GList, CookieListDeleter>;

// What travels with one asynchronous call to its completion: the callback that takes the
// outcome. Owned by the call until WebKit completes it; nothing on the caller's stack is
// referenced, so the caller returns at once and the loop goes on.
template <typename Done>
struct Call {
  // The caller's callback, moved in when the operation starts and invoked from the completion; it
  // is destroyed with the Call.
  Done done;
};

// Name and value go through to_string. Domain and path are set only when libsoup gives one, so an
// absent one stays unset. A cookie without an expiry date (a session cookie) leaves expires unset;
// otherwise expires gets Unix seconds.
platform::Cookie from_soup(SoupCookie* cookie) {
  platform::Cookie result;
  result.name = to_string(soup_cookie_get_name(cookie));
  result.value = to_string(soup_cookie_get_value(cookie));
  if (const char* domain = soup_cookie_get_domain(cookie)) result.domain = domain;
  if (const char* path = soup_cookie_get_path(cookie)) result.path = path;
  result.secure = soup_cookie_get_secure(cookie);
  result.http_only = soup_cookie_get_http_only(cookie);
  if (GDateTime* expires = soup_cookie_get_expires(cookie)) {
    result.expires = g_date_time_to_unix(expires);
  }
  return result;
}

// Builds a new SoupCookie owned by the returned pointer. A cookie without a domain takes
// `default_domain`, and one without a path takes "/". The -1 max-age makes a session cookie. A
// given expiry replaces that with the UTC time for its Unix seconds; if GLib cannot build that
// date, the cookie stays a session cookie.
SoupCookiePtr to_soup(const platform::Cookie& cookie, const std::string& default_domain) {
  const std::string domain = cookie.domain.value_or(default_domain);
  const std::string path = cookie.path.value_or("/");
  SoupCookiePtr result(
      soup_cookie_new(cookie.name.c_str(), cookie.value.c_str(), domain.c_str(), path.c_str(), -1));
  soup_cookie_set_secure(result.get(), cookie.secure);
  soup_cookie_set_http_only(result.get(), cookie.http_only);
  if (cookie.expires) {
    const GOwned<GDateTime, g_date_time_unref> expires(
        g_date_time_new_from_unix_utc(*cookie.expires));
    if (expires) soup_cookie_set_expires(result.get(), expires.get());
  }
  return result;
}

// Takes ownership of both the list and the error at once, so both are freed on every return path.
// An error wins over any list: the list is still freed and only the error text is returned. A null
// list with no error gives an empty vector.
std::expected<std::vector<platform::Cookie>, std::string> collect(GList* cookies, GError* error) {
  CookieListPtr list(cookies);
  const GErrorPtr owned(error);
  if (owned) return std::unexpected(error_text(owned.get()));
  std::vector<platform::Cookie> result;
  for (GList* item = list.get(); item; item = item->next) {
    result.push_back(from_soup(static_cast<SoupCookie*>(item->data)));
  }
  return result;
}

// Owns `error` from the start so it is freed on success as well. A false result gives a failure
// even when WebKit set no error; the fixed message is passed to error_text for that case.
std::expected<void, std::string> outcome(gboolean ok, GError* error) {
  const GErrorPtr owned(error);
  if (ok) return {};
  return std::unexpected(error_text(owned.get(), "the cookie manager refused the change"));
}

// Completion of a cookie-list call: `finish` is the matching `..._finish` function.
template <GList* (*finish)(WebKitCookieManager*, GAsyncResult*, GError**)>
void list_ready(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes back ownership of the Call allocated by the starting function, so it is deleted when
  // this completion returns, whatever the callback does.
  std::unique_ptr<Call<platform::CookiesDone>> call(
      static_cast<Call<platform::CookiesDone>*>(data));
  GError* error = nullptr;
  GList* cookies = finish(WEBKIT_COOKIE_MANAGER(source), result, &error);
  // Converted before the callback runs, so the raw list and error are already freed by the time
  // user code sees the result.
  auto result_list = collect(cookies, error);
  // Under a C frame: nothing the callback throws may leave it.
  (void)guard_user_call("a cookie callback", [&] { call->done(std::move(result_list)); });
}

// Completion of a cookie-change call.
template <gboolean (*finish)(WebKitCookieManager*, GAsyncResult*, GError**)>
void change_ready(GObject* source, GAsyncResult* result, gpointer data) {
  // Same ownership handoff as in list_ready: the Call allocated by add or remove is deleted on
  // return.
  std::unique_ptr<Call<platform::CookieChangeDone>> call(
      static_cast<Call<platform::CookieChangeDone>*>(data));
  GError* error = nullptr;
  const gboolean ok = finish(WEBKIT_COOKIE_MANAGER(source), result, &error);
  auto changed = outcome(ok, error);
  (void)guard_user_call("a cookie callback", [&] { call->done(std::move(changed)); });
}

}  // namespace

// Passes no cancellable, so the lookup cannot be cancelled from here. The Call is released only in
// list_ready.
void for_url(WebKitCookieManager* manager, const std::string& url, platform::CookiesDone done) {
  assert_main_thread("cookie_jar::for_url");
  webkit_cookie_manager_get_cookies(manager, url.c_str(), nullptr,
                                    list_ready<webkit_cookie_manager_get_cookies_finish>,
                                    new Call<platform::CookiesDone>{std::move(done)});
}

void all(WebKitCookieManager* manager, platform::CookiesDone done) {
  assert_main_thread("cookie_jar::all");
  webkit_cookie_manager_get_all_cookies(manager, nullptr,
                                        list_ready<webkit_cookie_manager_get_all_cookies_finish>,
                                        new Call<platform::CookiesDone>{std::move(done)});
}

// Converts with to_soup, so a missing domain becomes `default_domain` and a missing path becomes
// "/". The outcome reaches `done` through change_ready.
void add(WebKitCookieManager* manager, const platform::Cookie& cookie,
         const std::string& default_domain, platform::CookieChangeDone done) {
  assert_main_thread("cookie_jar::add");
  const SoupCookiePtr soup = to_soup(cookie, default_domain);
  webkit_cookie_manager_add_cookie(manager, soup.get(), nullptr,
                                   change_ready<webkit_cookie_manager_add_cookie_finish>,
                                   new Call<platform::CookieChangeDone>{std::move(done)});
}

// Converted the same way as in add, so a cookie named without domain or path is deleted under the
// same defaults that add would give it.
void remove(WebKitCookieManager* manager, const platform::Cookie& cookie,
            const std::string& default_domain, platform::CookieChangeDone done) {
  assert_main_thread("cookie_jar::remove");
  const SoupCookiePtr soup = to_soup(cookie, default_domain);
  webkit_cookie_manager_delete_cookie(manager, soup.get(), nullptr,
                                      change_ready<webkit_cookie_manager_delete_cookie_finish>,
                                      new Call<platform::CookieChangeDone>{std::move(done)});
}

}  // namespace arvel::runtime::gtk::cookie_jar
