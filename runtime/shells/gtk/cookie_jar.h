#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "runtime/platform/native_webview.h"
#include "runtime/platform/types.h"

// Cookie access over WebKit's asynchronous cookie manager: each call starts the operation and
// returns; `done` runs on the main thread when WebKit completes it. Main thread only.
namespace arvel::runtime::gtk::cookie_jar {

void for_url(WebKitCookieManager* manager, const std::string& url, platform::CookiesDone done);
void all(WebKitCookieManager* manager, platform::CookiesDone done);
// `default_domain` stands in for a cookie that names no domain (the page's host).
void add(WebKitCookieManager* manager, const platform::Cookie& cookie,
         const std::string& default_domain, platform::CookieChangeDone done);
void remove(WebKitCookieManager* manager, const platform::Cookie& cookie,
            const std::string& default_domain, platform::CookieChangeDone done);

}  // namespace arvel::runtime::gtk::cookie_jar
