#pragma once

#include <webkit2/webkit2.h>

#include <expected>
#include <string>
#include <vector>

#include "runtime/platform/types.h"

// Synchronous cookie access over WebKit's asynchronous cookie manager: each call runs the main
// context until WebKit has answered. Main thread only.
namespace arvel::runtime::gtk::cookie_jar {

[[nodiscard]] std::expected<std::vector<platform::Cookie>, std::string> for_url(
    WebKitCookieManager* manager, const std::string& url);
[[nodiscard]] std::expected<std::vector<platform::Cookie>, std::string> all(
    WebKitCookieManager* manager);
// `default_domain` stands in for a cookie that names no domain (the page's host).
[[nodiscard]] std::expected<void, std::string> add(WebKitCookieManager* manager,
                                                   const platform::Cookie& cookie,
                                                   const std::string& default_domain);
[[nodiscard]] std::expected<void, std::string> remove(WebKitCookieManager* manager,
                                                      const platform::Cookie& cookie,
                                                      const std::string& default_domain);

}  // namespace arvel::runtime::gtk::cookie_jar
