/*
 * Holds the signed-in user's data for the whole program and tells listeners when it changes. The
 * setters compare first and emit only on a real change, with one signal shared by a group of
 * fields. adManager creates the advertising manager on demand and ties it to one account;
 * watchAccount and resetAdManager retire it when that account is no longer the current one. clear
 * empties everything and announces the sign-out last.
 */
#include "utils/session.h"

#include "cloud/app.h"
#include "cloud/auth/auth.h"
#include "cloud/core/error.h"
#include "resources/ad_manager.h"

#include <QPointer>

// The advertising manager of one signed-in account and the watch that retires
// it when the account changes.
struct Session::AdAccount {
    std::shared_ptr<AdManager> manager;
    QPointer<cloud::Auth> auth;
    QString accountUid;
    QMetaObject::Connection watch;
};

Session::Session() : m_ads(std::make_unique<AdAccount>()) {}

Session::~Session()
{
    // The watch's function reads m_ads, so it is cut before the members are destroyed; the QObject
    // base would drop the connection only after that.
    QObject::disconnect(m_ads->watch);
}

QString Session::uid()
{
    // Once known, the uid is answered from here without asking the authentication again, until
    // setUid or clear changes it. A failed lookup stores nothing, so the next call tries afresh.
    if (!m_uid) {
        const auto user = cloud::auth()->currentUser();
        if (!user)
            throw cloud::Error(QStringLiteral("auth/no-current-user"), QStringLiteral("No user is currently signed in."));
        m_uid = user->uid;
    }
    return *m_uid;
}

void Session::setUid(const QString& uid)
{
    m_uid = uid;
}

// An equal value returns early without a signal, so loading the same profile twice does not make
// listeners refresh twice.
void Session::setText(QString& field, const QString& value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT profileChanged();
}

void Session::setUsername(const QString& value) { setText(m_username, value); }
void Session::setCountry(const QString& value) { setText(m_country, value); }
void Session::setType(const QString& value) { setText(m_type, value); }
void Session::setWilaya(const QString& value) { setText(m_wilaya, value); }
void Session::setPhotoUrl(const QString& value) { setText(m_photoUrl, value); }
void Session::setSpeciality(const QString& value) { setText(m_speciality, value); }
void Session::setMaterialTeacher(const QString& value) { setText(m_materialTeacher, value); }
void Session::setShellWilaya(const QString& value) { setText(m_shellWilaya, value); }

void Session::setYear(qint64 value)
{
    if (m_year == value)
        return;
    m_year = value;
    Q_EMIT profileChanged();
}

void Session::setFollowers(const QStringList& uids)
{
    if (m_followers == uids)
        return;
    m_followers = uids;
    Q_EMIT followsChanged();
}

void Session::setFollowing(const QStringList& uids)
{
    if (m_following == uids)
        return;
    m_following = uids;
    Q_EMIT followsChanged();
}

void Session::setPriorityCourses(const QList<cloud::ValueMap>& courses)
{
    if (m_priorityCourses == courses)
        return;
    m_priorityCourses = courses;
    Q_EMIT promotedCoursesChanged();
}

void Session::setExcellenceCourses(const QList<cloud::ValueMap>& courses)
{
    if (m_excellenceCourses == courses)
        return;
    m_excellenceCourses = courses;
    Q_EMIT promotedCoursesChanged();
}

void Session::setCachedAds(const QList<cloud::ValueMap>& ads)
{
    if (m_cachedAds == ads)
        return;
    m_cachedAds = ads;
    Q_EMIT adsChanged();
}

void Session::setFlag(bool& field, bool value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT adsChanged();
}

void Session::setSquareAdAvailable(bool available) { setFlag(m_squareAd, available); }
void Session::setSidebarAdAvailable(bool available) { setFlag(m_sidebarAd, available); }
void Session::setWebBannerAdAvailable(bool available) { setFlag(m_webBannerAd, available); }
void Session::setVideoAdAvailable(bool available) { setFlag(m_videoAd, available); }

void Session::resetAdManager()
{
    AdAccount& a = *m_ads;
    QObject::disconnect(a.watch);
    a.watch = {};
    // Other holders of the shared pointer may keep the manager alive after the reset below, so it
    // is told to retire first.
    if (a.manager)
        a.manager->retire();
    a.manager.reset();
    a.auth = nullptr;
    a.accountUid.clear();
    // By now the old manager is detached, so a listener woken by adsChanged no longer finds it
    // here.
    setCachedAds({});
    setSquareAdAvailable(false);
    setSidebarAdAvailable(false);
    setWebBannerAdAvailable(false);
    setVideoAdAvailable(false);
}

std::shared_ptr<AdManager> Session::adManager()
{
    const std::shared_ptr<cloud::Auth> auth = cloud::auth();
    const auto user = auth->currentUser();
    AdAccount& a = *m_ads;
    if (!user) {
        if (a.manager)
            resetAdManager();
        throw cloud::Error(QStringLiteral("auth/no-current-user"), QStringLiteral("No user is currently signed in."));
    }
    // Either a replaced Auth object or another uid makes the manager outdated. The auth pointer
    // reads null once its object is destroyed, which also counts as different.
    if (a.manager && (a.auth != auth.get() || a.accountUid != user->uid))
        resetAdManager();
    // Tested after the reset and not as its alternative, so an outdated manager is replaced within
    // the same call.
    if (!a.manager) {
        a.manager = AdManager::create(cloud::firestore(), user->uid);
        a.auth = auth.get();
        a.accountUid = user->uid;
        // Comes after auth and accountUid are stored, because the watch connects to the first and
        // compares with the second.
        watchAccount();
    }
    return a.manager;
}

void Session::watchAccount()
{
    // Any sign-in or sign-out ends this account's manager.
    m_ads->watch = QObject::connect(m_ads->auth.data(), &cloud::Auth::authStateChanged, this, [this] {
        const AdAccount& a = *m_ads;
        // An Auth object that is gone counts as nobody signed in. A state change that reports the
        // same uid leaves the manager in place.
        const auto current = a.auth ? a.auth->currentUser() : std::nullopt;
        if (!current || current->uid != a.accountUid)
            resetAdManager();
    });
}

void Session::clear()
{
    // Dropped first, so a listener that calls uid() during the steps below does not get the old
    // account's value from here. Such listeners run while later fields still hold their old
    // values; only signedOut finds everything emptied.
    m_uid.reset();
    for (QString* text : {&m_username, &m_country, &m_type, &m_wilaya, &m_photoUrl, &m_speciality,
                          &m_materialTeacher, &m_shellWilaya})
        setText(*text, QString());
    setYear(0);
    setFollowers({});
    setFollowing({});
    // The promoted courses and the advertising were prepared for this account.
    setPriorityCourses({});
    setExcellenceCourses({});
    setCachedAds({});
    resetAdManager();
    Q_EMIT signedOut();
}

Session& session()
{
    static Session s;
    return s;
}
