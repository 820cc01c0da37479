#pragma once
// The signed-in user's main profile values and the lists that every screen
// reads without a store query. They live for the whole run; the fetchUserDATA
// variants (resources/session_data.h) fill them from users/{uid}, and clearSessionValues() empties them
// when the user signs out, so that nothing of one account reaches the next.
#include "cloud/core/value.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class AdManager;

// The signed-in uid. At its first read (while no variant has set it yet) it takes
// the uid of the account signed in at that moment; it throws cloud::Error when
// nobody is signed in then.
QString userid();
void setUserid(const QString& uid);

extern QString currentUsername;
extern QString currentCountry;          // edition code "DZ", "MA" or "FR"
extern QString currentType;             // user category label
extern qint64 currentYear;              // 11 or 12; 0 until a strict variant set it
extern QString currentWilaya;
extern QString currentPhotoUrl;
extern QString currentSpeciality;
extern QString currentMaterialTeacher;
extern QString shellWilaya;             // the province as the narrow shell last read it

extern QStringList followers1;          // uids following the signed-in user
extern QStringList following1;          // uids the signed-in user follows

// The 58 Algerian provinces, "1- أدرار" to "58- المنيعة", in official order.
extern const QStringList wilayat;

// Promoted courses shown by the feed (whole course documents), filled at start.
extern QList<cloud::ValueMap> globalTutorialsP;   // priority plan, at most 5
extern QList<cloud::ValueMap> globalTutorialsS;   // excellence plan, at most 3
extern QList<cloud::ValueMap> globalTutorials;    // nothing fills it
// Every campaign the user can be shown, refilled by the advertising manager.
extern QList<cloud::ValueMap> cachedAds;

// Whether a selection of the advertising manager found a campaign with a
// "square", "sidebar" or "webbanner" entry (only ever raised during a session),
// and whether the last video preload left cachedAds non-empty. Written only by
// the manager; dropped with it when the signed-in account changes.
extern bool squareAdAvailable;
extern bool sidebarAdAvailable;
extern bool webBannerAdAvailable;
extern bool videoAdAvailable;

// The one advertising manager of the signed-in account, made at its first read
// from the default store and the signed-in uid. Throws cloud::Error while nobody
// is signed in (the next read tries again). A change of the signed-in account
// retires it and drops its queue, cachedAds and the flags; the next read makes
// a new one. Holders keep theirs alive (a retired one changes nothing shared).
std::shared_ptr<AdManager> adManager();
// Retires the manager and drops cachedAds and the flags now.
void resetAdManager();

// Empties the profile values, the follow lists and the user's lists.
void clearSessionValues();
