#pragma once
// The Algerian feed page: the feed list filling the page and, in windows
// narrower than 600 pixels, an app bar with the logo and the search,
// notifications and study-rooms buttons. The wide shell has its own bar.
#include "toolkit/scaffold.h"

class InfiniteScrollListViewDZ;
class QToolButton;

class FeedScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    FeedScreen(QString countryCode, QString uid, QString username, QString userType,
               QString speciality, QString photoUrl, QWidget* parent = nullptr);

    InfiniteScrollListViewDZ* list() const { return m_list; }
    bool hasAppBar() const;
    QToolButton* searchButton() const { return m_search; }
    QToolButton* notificationsButton() const { return m_notifications; }
    QToolButton* roomsButton() const { return m_rooms; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void followWindowWidth();
    void paintIcons();

    QString m_countryCode;
    QString m_uid;
    QString m_username;
    QString m_userType;
    QString m_speciality;
    QString m_photoUrl;
    InfiniteScrollListViewDZ* m_list;
    QToolButton* m_search;
    QToolButton* m_notifications;
    QToolButton* m_rooms;
};
