#pragma once
// The application's start: `app::main` runs the start-up steps in order on the
// UI event loop and hands the root view to the engine's view.
//
//   1  prepare: fonts, the dark theme of the first frame, the plug-in pickers, and a
//      navigator in the root view showing a progress indicator until step 11
//   2  log "Phone language: " + phoneLanguage()
//   3  initialise the cloud project through the "cloud_core" plug-in service with
//      the settings file; when that fails the root view shows the failure's text
//      (StartupFailurePage) and start-up ends there
//   4  start the mobile-ads client without waiting (absent here: its failure is
//      logged as an unhandled error)
//   5  push messaging (absent here: "error initiliase notifications " + error)
//   6  fetchUserDATA()   7  fetchTutorialsSeparately()
//   8  session().adManager()->initialize() without waiting ("Error" 28 times, ": " + error
//      when there is no manager, i.e. nobody is signed in)
//   9  session().adManager()->loadNextAd() ("ERROR" 25 times + error)
//  10  session().adManager()->preloadAdsVideos(), then "Preloaded ads count: " + the length
//      of cachedAds ("Main preload error: " + error)
//  11  ThemeProvider and UserProvider above the root view, MyApp as the first route
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "resources/push_client.h"

class QWidget;

// The device's language code, computed at its first read and never changed.
const QString& phoneLanguage();

// Registers the listener of push messages received while the program is in the
// foreground; each message's title and then its body are written to the log.
class FcmService {
public:
    void firebaseInit();
};

namespace app {

// Runs the start-up steps. `root` is the engine's view; it gets a navigator
// whose first route becomes MyApp. Completes after the root view is in place
// (or the failure page is shown); stops early if `root` is deleted meanwhile.
QCoro::Task<> main(QWidget* root);

// The handler of push messages received in the background: logs
// "Handling a background message " + the message id.
QCoro::Task<> _firebaseMessagingBackgroundHandler(RemoteMessage message);

} // namespace app
