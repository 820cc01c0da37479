#pragma once
// The signed-in user's session: the main profile values, the follow lists, the
// promoted courses and the advertising state that every screen reads without a
// store query. One object lives for the whole run (session()); the
// fetchUserDATA variants (resources/session_data.h) fill it from users/{uid},
// and clear() empties it when the user signs out, so that nothing of one
// account reaches the next.
//
// Each setter signals only a real change. Pages that show a value connect to
// its signal with themselves as the context, so they follow the session for as
// long as they live.
#include "cloud/core/value.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class AdManager;

class Session : public QObject {
    Q_OBJECT
public:
    Session();
    ~Session() override;

    // The signed-in uid. At its first read (while no variant has set it yet) it
    // takes the uid of the account signed in at that moment; it throws
    // cloud::Error when nobody is signed in then.
    QString uid();
    void setUid(const QString& uid);

    // ---- profile (profileChanged) ----
    const QString& username() const { return m_username; }
    const QString& country() const { return m_country; }            // edition code "DZ", "MA" or "FR"
    const QString& type() const { return m_type; }                  // user category label
    qint64 year() const { return m_year; }                          // 11 or 12; 0 until a strict variant set it
    const QString& wilaya() const { return m_wilaya; }
    const QString& photoUrl() const { return m_photoUrl; }
    const QString& speciality() const { return m_speciality; }
    const QString& materialTeacher() const { return m_materialTeacher; }
    const QString& shellWilaya() const { return m_shellWilaya; }    // the province as the narrow shell last read it
    void setUsername(const QString& value);
    void setCountry(const QString& value);
    void setType(const QString& value);
    void setYear(qint64 value);
    void setWilaya(const QString& value);
    void setPhotoUrl(const QString& value);
    void setSpeciality(const QString& value);
    void setMaterialTeacher(const QString& value);
    void setShellWilaya(const QString& value);

    // ---- follow lists (followsChanged) ----
    const QStringList& followers() const { return m_followers; }    // uids following the signed-in user
    const QStringList& following() const { return m_following; }   // uids the signed-in user follows
    void setFollowers(const QStringList& uids);
    void setFollowing(const QStringList& uids);

    // ---- promoted courses shown by the feed, whole course documents (promotedCoursesChanged) ----
    const QList<cloud::ValueMap>& priorityCourses() const { return m_priorityCourses; }     // at most 5
    const QList<cloud::ValueMap>& excellenceCourses() const { return m_excellenceCourses; } // at most 3
    void setPriorityCourses(const QList<cloud::ValueMap>& courses);
    void setExcellenceCourses(const QList<cloud::ValueMap>& courses);
    // The lists themselves, where a shown course counts its impressions in
    // place. Such counts signal nothing: which courses are promoted stays.
    QList<cloud::ValueMap>* priorityCoursesToCount() { return &m_priorityCourses; }
    QList<cloud::ValueMap>* excellenceCoursesToCount() { return &m_excellenceCourses; }

    // ---- advertising (adsChanged) ----
    // Every campaign the user can be shown, refilled by the advertising manager.
    const QList<cloud::ValueMap>& cachedAds() const { return m_cachedAds; }
    void setCachedAds(const QList<cloud::ValueMap>& ads);
    // Whether a selection of the advertising manager found a campaign with a
    // "square", "sidebar" or "webbanner" entry (only ever raised during a
    // session), and whether the last video preload left cachedAds non-empty.
    // Written only by the manager; dropped with it when the signed-in account
    // changes.
    bool squareAdAvailable() const { return m_squareAd; }
    bool sidebarAdAvailable() const { return m_sidebarAd; }
    bool webBannerAdAvailable() const { return m_webBannerAd; }
    bool videoAdAvailable() const { return m_videoAd; }
    void setSquareAdAvailable(bool available);
    void setSidebarAdAvailable(bool available);
    void setWebBannerAdAvailable(bool available);
    void setVideoAdAvailable(bool available);

    // The one advertising manager of the signed-in account, made at its first
    // read from the default store and the signed-in uid. Throws cloud::Error
    // while nobody is signed in (the next read tries again). A change of the
    // signed-in account retires it and drops its queue, cachedAds and the
    // flags; the next read makes a new one. Holders keep theirs alive (a
    // retired one changes nothing shared).
    std::shared_ptr<AdManager> adManager();
    // Retires the manager and drops cachedAds and the flags now.
    void resetAdManager();

    // Empties the uid, the profile values, the follow lists, the promoted
    // courses and the advertising, signals each change, then signedOut().
    void clear();

Q_SIGNALS:
    void profileChanged();
    void followsChanged();
    void promotedCoursesChanged();
    void adsChanged();
    void signedOut();

private:
    void setText(QString& field, const QString& value);
    void setFlag(bool& field, bool value);
    void watchAccount();

    std::optional<QString> m_uid;
    QString m_username;
    QString m_country;
    QString m_type;
    qint64 m_year = 0;
    QString m_wilaya;
    QString m_photoUrl;
    QString m_speciality;
    QString m_materialTeacher;
    QString m_shellWilaya;
    QStringList m_followers;
    QStringList m_following;
    QList<cloud::ValueMap> m_priorityCourses;
    QList<cloud::ValueMap> m_excellenceCourses;
    QList<cloud::ValueMap> m_cachedAds;
    bool m_squareAd = false;
    bool m_sidebarAd = false;
    bool m_webBannerAd = false;
    bool m_videoAd = false;

    struct AdAccount;
    std::unique_ptr<AdAccount> m_ads;
};

// The session of this run.
Session& session();
