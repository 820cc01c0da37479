#pragma once
// The home page of the Moroccan and French editions: the edition's post list
// with a round "+" button that opens the edition's composer, a drawer with the
// information pages, and, in windows at most 600 pixels wide, an app bar with
// the logo and a bell that opens the notifications.
#include "toolkit/navigator.h"
#include "toolkit/scaffold.h"

class InfiniteScrollListView;
class QAbstractButton;
class QToolButton;

// The side panel of the feed: the logo header and the edition's entries.
class FeedDrawer : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        QString title;
        std::function<void(QWidget* context)> open;
    };
    // An entry's action that pushes a new `Page` on the navigator around the drawer.
    template <typename Page>
    static std::function<void(QWidget*)> pushes()
    {
        return [](QWidget* context) {
            if (toolkit::Navigator* nav = toolkit::Navigator::of(context))
                nav->push(new Page);
        };
    }
    FeedDrawer(QList<Entry> entries, QWidget* parent);

    void open();
    void close() { hide(); }
    QList<QAbstractButton*> entries() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_panel;
};

class EditionFeedScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    InfiniteScrollListView* list() const { return m_list; }
    QAbstractButton* addButton() const { return m_addButton; }
    QToolButton* bellButton() const { return m_bell; }
    FeedDrawer* drawer() const { return m_drawer; }
    // Whether the app bar is shown (windows at most 600 pixels wide).
    bool hasAppBar() const;

    QString uid() const { return m_uid; }

protected:
    EditionFeedScreen(QString editionCode, QString countryCode, QString uid, QString username, QString userType,
                      qint64 year, InfiniteScrollListView* list, QList<FeedDrawer::Entry> entries,
                      QWidget* parent);
    // The edition's composer, given the page's own values.
    virtual QWidget* makeComposer() const = 0;

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

    QString m_editionCode;
    QString m_countryCode;
    QString m_uid;
    QString m_username;
    QString m_userType;
    qint64 m_year;

private:
    void followWindowWidth();

    InfiniteScrollListView* m_list;
    QAbstractButton* m_addButton;
    QToolButton* m_bell;
    FeedDrawer* m_drawer;
};

// Opens the how-to-use video with the system's handler after asking whether it
// can be opened; an address that cannot be opened ends with the logged failure
// "Could not launch " and the address, and the user sees nothing.
void launchHowToUseVideo();
