#include "widgets/unread_marker.h"

#include "common/spawn.h"
#include "resources/unread_notifications.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kDiameter = 10;
}

UnreadMarker::UnreadMarker(QAbstractButton* button, QString uid)
    : QWidget(button)
    , m_uid(std::move(uid))
{
    setObjectName(QStringLiteral("unreadMarker"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(kDiameter, kDiameter);
    hide();
    button->installEventFilter(this);
    place();
}

void UnreadMarker::refresh()
{
    velnor::spawn(check(QPointer<UnreadMarker>(this), m_uid, ++m_generation),
                  QStringLiteral("unread notifications"));
}

QCoro::Task<> UnreadMarker::check(QPointer<UnreadMarker> marker, QString uid, int generation)
{
    auto asking = hasUnreadNotifications(uid);
    const bool unread = co_await std::move(asking);
    // Only the newest answer counts, and only while the marker exists.
    if (!marker || marker->m_generation != generation)
        co_return;
    marker->setVisible(unread);
}

bool UnreadMarker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent()) {
        if (event->type() == QEvent::Show)
            refresh();
        else if (event->type() == QEvent::Resize)
            place();
    }
    return QWidget::eventFilter(watched, event);
}

void UnreadMarker::place()
{
    if (auto* button = parentWidget()) {
        // Over the icon's top-right corner.
        const int iconRight = (button->width() + 24) / 2;
        const int iconTop = (button->height() - 24) / 2;
        move(std::max(0, std::min(button->width() - kDiameter, iconRight - kDiameter + 2)), std::max(0, iconTop - 1));
    }
}

void UnreadMarker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xF4, 0x43, 0x36));
    painter.drawEllipse(rect());
}
