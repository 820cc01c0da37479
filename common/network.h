#pragma once
// The one network access manager of the process: every HTTP request of the
// program goes through it, so connections and caches are shared. Use it only on
// the UI thread.
class QNetworkAccessManager;

namespace velnor {

// Created at first use, owned by the application object; closed (see
// closeNetwork) when the application's event loop ends.
QNetworkAccessManager* networkManager();

// Ends the manager while the application still runs (before it goes away):
// replies waiting for their deletion are deleted, and requests still pending
// fail at once as cancelled, their coroutines resumed. A later request makes
// a new manager.
void closeNetwork();

} // namespace velnor
