#include "runtime/shells/gtk/cookie_jar.h"

#include <memory>

#include "runtime/shells/gtk/g_object_ptr.h"
#include "runtime/shells/gtk/main_thread.h"

namespace arvel::runtime::gtk::cookie_jar {
namespace {

// The answer of one asynchronous cookie call, filled by its callback.
struct Answer {
  bool done = false;
  GList* cookies = nullptr;  // owned; SoupCookie items
  bool ok = false;
  GErrorPtr error;
};

using SoupCookiePtr = GOwned<SoupCookie, soup_cookie_free>;

struct CookieListDeleter {
  void operator()(GList* list) const {
    g_list_free_full(list, [](gpointer c) { soup_cookie_free(static_cast<SoupCookie*>(c)); });
  }
};
using CookieListPtr = std::unique_ptr<GList, CookieListDeleter>;

void wait(const Answer& answer) {
  // Nested turns of the main context: other sources keep being served meanwhile.
  while (!answer.done) g_main_context_iteration(nullptr, TRUE);
}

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

std::expected<std::vector<platform::Cookie>, std::string> collect(Answer& answer) {
  CookieListPtr list(answer.cookies);
  if (answer.error) return std::unexpected(error_text(answer.error.get()));
  std::vector<platform::Cookie> cookies;
  for (GList* item = list.get(); item; item = item->next) {
    cookies.push_back(from_soup(static_cast<SoupCookie*>(item->data)));
  }
  return cookies;
}

std::expected<void, std::string> outcome(const Answer& answer) {
  if (answer.ok) return {};
  return std::unexpected(error_text(answer.error.get(), "the cookie manager refused the change"));
}

}  // namespace

std::expected<std::vector<platform::Cookie>, std::string> for_url(WebKitCookieManager* manager,
                                                                  const std::string& url) {
  assert_main_thread("cookie_jar::for_url");
  Answer answer;
  webkit_cookie_manager_get_cookies(
      manager, url.c_str(), nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* a = static_cast<Answer*>(data);
        GError* error = nullptr;
        a->cookies =
            webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, &error);
        a->error.reset(error);
        a->done = true;
      },
      &answer);
  wait(answer);
  return collect(answer);
}

std::expected<std::vector<platform::Cookie>, std::string> all(WebKitCookieManager* manager) {
  assert_main_thread("cookie_jar::all");
  Answer answer;
  webkit_cookie_manager_get_all_cookies(
      manager, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* a = static_cast<Answer*>(data);
        GError* error = nullptr;
        a->cookies = webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source),
                                                                  result, &error);
        a->error.reset(error);
        a->done = true;
      },
      &answer);
  wait(answer);
  return collect(answer);
}

std::expected<void, std::string> add(WebKitCookieManager* manager, const platform::Cookie& cookie,
                                     const std::string& default_domain) {
  assert_main_thread("cookie_jar::add");
  const SoupCookiePtr soup = to_soup(cookie, default_domain);
  Answer answer;
  webkit_cookie_manager_add_cookie(
      manager, soup.get(), nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* a = static_cast<Answer*>(data);
        GError* error = nullptr;
        a->ok =
            webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, &error);
        a->error.reset(error);
        a->done = true;
      },
      &answer);
  wait(answer);
  return outcome(answer);
}

std::expected<void, std::string> remove(WebKitCookieManager* manager,
                                        const platform::Cookie& cookie,
                                        const std::string& default_domain) {
  assert_main_thread("cookie_jar::remove");
  const SoupCookiePtr soup = to_soup(cookie, default_domain);
  Answer answer;
  webkit_cookie_manager_delete_cookie(
      manager, soup.get(), nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* a = static_cast<Answer*>(data);
        GError* error = nullptr;
        a->ok = webkit_cookie_manager_delete_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result,
                                                           &error);
        a->error.reset(error);
        a->done = true;
      },
      &answer);
  wait(answer);
  return outcome(answer);
}

}  // namespace arvel::runtime::gtk::cookie_jar
