#pragma once
// One account's profile page: picture, name, rating of teachers and
// institutions, counts, and the ways to its posts. One's own profile changes
// its photo and opens the settings, the saved and the own posts; another
// user's follows or unfollows that user and opens that user's posts.
#include "cloud/core/value.h"
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>
#include <QImage>

class QLabel;
class QStackedWidget;
class QVBoxLayout;
class FollowButton;

class ProfileScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    ProfileScreen(QString uid, QString country, QWidget* parent = nullptr);

    QCoro::Task<> getData();
    QCoro::Task<> selectImage();
    // Follows or unfollows, as the button shows.
    QCoro::Task<> toggleFollow();

    bool isLoading() const { return m_loading; }
    bool isOwnProfile() const;
    bool isFollowing() const { return m_isFollowing; }
    int followers() const { return m_followers; }
    int postCount() const { return m_postLen; }
    double rating() const { return m_rating; }
    int raters() const { return m_raters; }
    const cloud::ValueMap& userData() const { return m_userData; }
    bool hasNewPicture() const { return !m_image.isNull(); }
    FollowButton* followButton() const { return m_followButton; }
    QWidget* content() const { return m_content; }

Q_SIGNALS:
    void loaded();
    void followFinished();
    void imageFinished();

private:
    void rebuild();
    QWidget* buildStatColumn(int number, const QString& label);

    QString m_uid;
    QString m_country;
    QString m_language = QStringLiteral("EN");
    cloud::ValueMap m_userData;
    int m_postLen = 0;
    int m_followers = 0;
    bool m_isFollowing = false;
    bool m_loading = false;
    bool m_following = false; // a follow change is being stored
    QImage m_image;
    double m_rating = 0;
    int m_raters = 0;

    QStackedWidget* m_stack = nullptr;
    QWidget* m_content = nullptr;
    FollowButton* m_followButton = nullptr;
};
