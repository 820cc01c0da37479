#pragma once
// The one network access manager of the process: every HTTP request of the
// program goes through it, so connections and caches are shared. Use it only on
// the UI thread.
class QNetworkAccessManager;

namespace velnor {

// Created at first use, owned by the application object.
QNetworkAccessManager* networkManager();

} // namespace velnor
