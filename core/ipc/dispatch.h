#pragma once

#include "core/ipc/invoke.h"

namespace arvel {

// Handles one command request from `webview`: classifies its origin, checks the invoke key (a
// mismatch is dropped without an answer and noted on standard error), asks the runtime authority,
// and routes the request to its plugin or to the application's command handler. The answer goes
// through `responder`, at most once, possibly later and from another thread.
//
// Locks: the authority lock with the hosting window's lock inside it, released before the plugin
// store is consulted. No lock is held while the command runs.
void on_message(const Webview& webview, InvokeRequest request, OwnedInvokeResponder responder);

}  // namespace arvel
