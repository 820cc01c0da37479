/*
 * Lays a dimmed sheet with a panel of page links over the parent widget. Opening it rebuilds the
 * links, fits the sheet to the parent and raises it; an entry, or a press beside the panel, hides
 * it again. It sits in no layout, so an event filter on the parent makes it follow size changes
 * while it is visible.
 */
#include "responsive/web_drawer.h"

#include "responsive/shell_parts.h"
#include "screens/info/about.h"
#include "screens/info/privacy.h"
#include "screens/info/support.h"
#include "screens/info/terms.h"
#include "toolkit/navigator.h"
#include "toolkit/theme.h"
#include "utils/session.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

namespace {

constexpr int kPanelWidth = 304;

} // namespace

WebDrawer::WebDrawer(QWidget* parent)
    : QWidget(parent)
    , m_panel(new QWidget(this))
    , m_entries(new QVBoxLayout)
{
    setObjectName(QStringLiteral("drawer"));
    hide();
    // The parent is used unchecked here and in place(), so it must not be null.
    parent->installEventFilter(this);

    m_panel->setObjectName(QStringLiteral("drawerPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(shell_parts::drawerHeader(m_panel));

    m_entries->setContentsMargins(0, 8, 0, 8);
    m_entries->setSpacing(0);
    column->addLayout(m_entries);
    column->addStretch(1);
}

// Placing comes before showing because resizes are ignored while the drawer is hidden. Raising
// puts it above siblings added to the parent later.
void WebDrawer::open()
{
    fill();
    place();
    show();
    raise();
}

void WebDrawer::close()
{
    hide();
}

QList<QPushButton*> WebDrawer::entries() const
{
    return m_panel->findChildren<QPushButton*>();
}

void WebDrawer::fill()
{
    // takeAt() hands over the layout item, and deleting that does not delete its widget, so both
    // are deleted. Deleting at once also keeps old buttons out of entries().
    while (QLayoutItem* item = m_entries->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const bool french = session().country() == QLatin1String("FR");
    struct Entry {
        QString title;
        std::function<QWidget*()> page;
    };
    // Each entry holds a function that makes its page, so no page exists until its entry is
    // clicked.
    QList<Entry> list = {
        {french ? QStringLiteral("About Us") : QStringLiteral("About Us | من نحن؟"), [] { return new About; }},
        {french ? QStringLiteral("Terms of Service") : QStringLiteral("Terms of Service | الشروط و الاحكام "),
         [] { return new Terms; }},
        {french ? QStringLiteral("Privacy Policy") : QStringLiteral("Privacy Policy | سياسة الخصوصية"),
         [] { return new Privacy; }},
    };
    if (session().country() == QLatin1String("DZ"))
        list.append({QStringLiteral("ادعمنا ❤️"), [] { return new Support; }});

    const toolkit::Theme& t = toolkit::theme();
    for (const Entry& entry : list) {
        auto* button = shell_parts::drawerEntry(entry.title, m_panel);
        const std::function<QWidget*()> make = entry.page;
        // The function is captured by value, since the list it comes from ends with fill().
        connect(button, &QPushButton::clicked, this, [this, make] {
            // The page opens over the shell alone: coming back finds the drawer closed.
            close();
            if (toolkit::Navigator* nav = toolkit::Navigator::of(this))
                nav->push(make());
        });
        m_entries->addWidget(button);
    }
    // Set at each opening, so a changed theme shows the next time the drawer opens. The selector
    // by name keeps the background off the panel's children.
    m_panel->setStyleSheet(QStringLiteral("QWidget#drawerPanel { background: %1; }").arg(t.surface.name()));
}

void WebDrawer::place()
{
    QWidget* host = parentWidget();
    setGeometry(host->rect());
    // The panel is never wider than the drawer: a parent 280 wide gets a panel of 280, one 1000
    // wide a panel of 304.
    m_panel->setGeometry(0, 0, std::min(kPanelWidth, width()), height());
}

void WebDrawer::mousePressEvent(QMouseEvent* event)
{
    // Presses on bare parts of the panel also arrive here, passed up from the child, hence the
    // test.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        close();
}

void WebDrawer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 138));
}

bool WebDrawer::eventFilter(QObject* watched, QEvent* event)
{
    // The parent already has its new size when this event arrives, so place() can read it.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}
