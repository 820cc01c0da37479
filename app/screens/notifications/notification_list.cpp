/*
 * Runs the paging and decides which page of a stacked layout is seen: progress, failure, empty
 * text or the list view. The loading coroutines are static and hold the widget through a QPointer,
 * which they test again after each wait because the widget may be gone by then. The documents
 * gathered in _docs supply the cursor for the next request, and the flags beside them keep
 * requests from overlapping. The view asks for more through a callback, and finished pages are
 * handed back to it.
 */
#include "screens/notifications/notification_list.h"

#include "cloud/app.h"
#include "common/log.h"
#include "common/spawn.h"
#include "resources/notifications.h"
#include "screens/notifications/notification_list_view.h"
#include "toolkit/text_label.h"
#include "toolkit/theme.h"
#include "utils/failure.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include "toolkit/progress_indicator.h"
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// The reader lives in a function-local static, so it is built on first use and shared by all
// lists.
NotificationList::PageReader& notificationPageReader()
{
    static NotificationList::PageReader reader;
    return reader;
}

} // namespace

// Setting an empty function brings back the query's own get().
void NotificationList::setPageReader(PageReader reader)
{
    notificationPageReader() = std::move(reader);
}

QCoro::Task<cloud::QuerySnapshot> NotificationList::readPage(cloud::Query query)
{
    if (const PageReader& reader = notificationPageReader()) {
        // The task is kept in a local variable so that it lives in this coroutine's frame until
        // the wait is over.
        QCoro::Task<cloud::QuerySnapshot> read = reader(std::move(query));
        co_return co_await std::move(read);
    }
    co_return co_await query.get();
}

NotificationList::NotificationList(QString uid, QString countryCode, QString language, QWidget* parent)
    : QWidget(parent)
    , m_uid(std::move(uid))
    , m_countryCode(std::move(countryCode))
    , m_language(std::move(language))
    , m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("NotificationList"));
    auto* progress = new QWidget(this);
    progress->setObjectName(QStringLiteral("notificationsProgress"));
    auto* layout = new QVBoxLayout(progress);
    layout->addWidget(new toolkit::CircularProgressIndicator(progress), 0, Qt::AlignCenter);
    // The progress page has to be the first one added: retrying returns to it by index 0. It must
    // also be in place before loading starts, since the coroutine begins to run inside this
    // constructor.
    m_stack->addWidget(progress);
    velnor::spawn(_loadNotifications(QPointer<NotificationList>(this)));
}

cloud::Query NotificationList::query() const
{
    return notificationsFor(m_uid, kPageSize);
}

QCoro::Task<> NotificationList::_loadNotifications(QPointer<NotificationList> self)
{
    // No check of self is needed up to the first co_await, because a QCoro task runs on the
    // caller's stack until it first suspends.
    self->_docs.clear();
    try {
        const cloud::Query first = self->query();
        const cloud::QuerySnapshot page = co_await readPage(first);
        if (!self)
            co_return;
        self->_docs = page.docs();
        self->m_isLoading = false;
        // A full page leaves the end open: with exactly 20 notifications the pages hold 10, 10 and
        // 0, and only the third sets the flag.
        self->m_reachedEnd = page.size() < kPageSize;
        self->showContent();
    } catch (const cloud::Error& e) {
        velnor::logLine(QStringLiteral("Error loading notifications: ") + e.text());
        if (self)
            self->showFailure(failureText(e, QLocale::Arabic));
    }
}

void NotificationList::showFailure(const QString& message)
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("notificationsFailure"));
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    QLabel* text = toolkit::textLabel(message, page);
    text->setObjectName(QStringLiteral("notificationsFailureText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* retry = new QPushButton(QStringLiteral("Retry"), page);
    retry->setObjectName(QStringLiteral("notificationsRetry"));
    retry->setCursor(Qt::PointingHandCursor);
    layout->addWidget(retry, 0, Qt::AlignCenter);
    layout->addStretch(1);
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    connect(retry, &QPushButton::clicked, this, [this, page] {
        m_stack->setCurrentIndex(0); // the progress page
        // Deleted later, not at once, because the page owns the button whose click is still being
        // handled.
        page->deleteLater();
        velnor::spawn(_loadNotifications(QPointer<NotificationList>(this)));
    });
}

void NotificationList::loadMoreNotifications()
{
    if (m_isLoading || m_loadingMore || m_reachedEnd || _docs.isEmpty())
        return;
    // Set before the coroutine starts, so a further call made while the page is on its way returns
    // at the check above.
    m_loadingMore = true;
    velnor::spawn(_loadMoreNotifications(QPointer<NotificationList>(this)));
}

QCoro::Task<> NotificationList::_loadMoreNotifications(QPointer<NotificationList> self)
{
    try {
        // The cursor is the last document held, so with 10 loaded the request continues at the
        // 11th.
        const cloud::Query next = self->query().startAfter(self->_docs.last());
        const cloud::QuerySnapshot page = co_await readPage(next);
        if (!self)
            co_return;
        // Both flags are settled before the view gets the rows, because its next check may ask for
        // another page. A failure clears only m_loadingMore, so the same page can be asked for
        // again from the same cursor.
        self->m_loadingMore = false;
        self->m_reachedEnd = page.size() < kPageSize;
        self->_docs.append(page.docs());
        if (self->m_view)
            self->m_view->append(page.docs(), !self->m_reachedEnd);
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error loading more notifications: ") + velnor::currentExceptionText());
        if (self)
            self->m_loadingMore = false;
    }
}

void NotificationList::showContent()
{
    if (_docs.isEmpty()) {
        auto* empty = new QLabel(QStringLiteral("No notifications"), this);
        empty->setObjectName(QStringLiteral("noNotifications"));
        empty->setAlignment(Qt::AlignCenter);
        m_stack->addWidget(empty);
        m_stack->setCurrentWidget(empty);
        return;
    }
    // The callback holds the list weakly, so a call after its end does nothing.
    QPointer<NotificationList> self(this);
    m_view = new NotificationListView(
        _docs, [self] { if (self) self->loadMoreNotifications(); }, m_countryCode, m_language, this);
    m_view->setHasMore(!m_reachedEnd);
    m_stack->addWidget(m_view);
    m_stack->setCurrentWidget(m_view);
}
