#pragma once

#include "core/app/app_handle.h"
#include "runtime/pending.h"

namespace arvel {

// The "ipc" scheme of every web view: OPTIONS is answered at once, a POST is parsed and handed
// to dispatch (its answer comes later through the responder), any other method gets 405. Every
// response carries the access-control headers.
[[nodiscard]] runtime::UriSchemeProtocolHandler ipc_protocol_handler(AppHandle app);

// The message channel of every web view: a text the page posted with `window.ipc.postMessage`,
// answered by evaluating a script in the page. A text that does not parse is reported on the
// page's console.
[[nodiscard]] runtime::WebviewIpcHandler message_channel_handler(AppHandle app);

}  // namespace arvel
