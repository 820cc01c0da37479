/*
 * Stacks a page as a column, with the app bar on top and the body taking the remaining height,
 * while the floating button lies outside the layout and is positioned by hand. The bar works out
 * whether to show its back arrow from its route index in the enclosing navigator. It does so again
 * when it is shown, when the routes change, and when its leading widget or the scaffold's
 * direction is set. Colours are reapplied whenever the theme manager reports a change.
 */
#include "toolkit/scaffold.h"

#include "toolkit/navigator.h"
#include "toolkit/text_label.h"
#include "toolkit/theme.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace toolkit {

AppBar::AppBar(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
    , m_back(new QToolButton(this))
    , m_title(textLabel(QString(), this))
    , m_actions(new QHBoxLayout)
{
    // The style sheet in applyTheme() selects by this name and by the title's name, so they must
    // change together.
    setObjectName(QStringLiteral("appBar"));
    // A QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(56);
    m_layout->setContentsMargins(4, 0, 8, 0);
    m_layout->setSpacing(8);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setIconSize(QSize(24, 24));
    m_back->setFixedSize(40, 40);
    m_back->hide();
    // The navigator is looked up at the click, because the bar may be built before it is placed
    // inside one.
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (Navigator* nav = Navigator::of(this))
            nav->maybePop();
    });
    m_title->setObjectName(QStringLiteral("appBarTitle"));
    QFont f = m_title->font();
    f.setPixelSize(20);
    f.setWeight(QFont::Medium);
    m_title->setFont(f);
    m_layout->addWidget(m_back);
    m_layout->addWidget(m_title, 1);
    m_layout->addLayout(m_actions);
    applyTheme();
    connect(&ThemeManager::instance(), &ThemeManager::changed, this, [this] { applyTheme(); });
}

// Runs on theme changes and also from refreshBackButton(), since the arrow's glyph depends on the
// layout direction as well as the colours.
void AppBar::applyTheme()
{
    const Theme& t = theme();
    setStyleSheet(QStringLiteral("#appBar { background: %1; } #appBarTitle { color: %2; }")
                      .arg(t.background.name(), t.bodyLarge.name()));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_back->setText(rtl ? QStringLiteral("→") : QStringLiteral("←"));
    m_back->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 22px; border: none; }")
                              .arg(t.bodyLarge.name()));
}

void AppBar::setTitle(const QString& title)
{
    m_title->setText(title);
}

QString AppBar::title() const
{
    return m_title->text();
}

// Takes the widget into the layout and deletes the one it replaces; null brings the title text
// back. The text set with setTitle() is kept while the label is hidden.
void AppBar::setTitleWidget(QWidget* widget, Qt::Alignment alignment)
{
    if (m_titleWidget)
        m_titleWidget->deleteLater();
    m_titleWidget = widget;
    m_title->setVisible(widget == nullptr);
    // The hidden label keeps its place in the layout, so its index still marks where the title
    // belongs.
    if (widget)
        m_layout->insertWidget(m_layout->indexOf(m_title) + 1, widget, 1, alignment);
}

void AppBar::addAction(QWidget* action)
{
    action->setParent(this);
    m_actions->addWidget(action);
}

// Null removes the leading widget and lets the automatic arrow return. The previous widget is
// deleted later, from the event loop, so it may be the sender of the signal that led here.
void AppBar::setLeading(QWidget* widget)
{
    if (m_leading)
        m_leading->deleteLater();
    m_leading = widget;
    if (widget) {
        m_layout->insertWidget(0, widget);
        m_back->hide();
    }
    refreshBackButton();
}

void AppBar::setAutomaticBackButton(bool on)
{
    m_autoBack = on;
    refreshBackButton();
}

void AppBar::setCenterTitle(bool center)
{
    m_title->setAlignment(center ? Qt::AlignCenter : (Qt::AlignVCenter | Qt::AlignLeading));
}

void AppBar::refreshBackButton()
{
    bool show = false;
    if (m_autoBack && !m_leading) {
        Navigator* nav = Navigator::of(this);
        const int index = nav ? nav->routeIndexOf(this) : -1;
        // Index 0 has no route before it to go back to, and -1 means no index was found; both hide
        // the arrow, while index 1 or higher shows it.
        show = index > 0;
    }
    m_back->setVisible(show);
    applyTheme();
}

void AppBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // By the time the bar is shown it normally sits inside its navigator, which the constructor
    // could not rely on. The flag keeps repeated shows from adding a connection each time.
    if (Navigator* nav = Navigator::of(this); nav && !m_watching) {
        m_watching = true;
        connect(nav, &Navigator::routesChanged, this, [this] { refreshBackButton(); });
    }
    refreshBackButton();
}

Scaffold::Scaffold(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    usePageBackground(this);
}

AppBar* Scaffold::appBar()
{
    if (!m_appBar) {
        m_appBar = new AppBar(this);
        // Inserted at the top, so the bar lands above a body that was set before it.
        m_layout->insertWidget(0, m_appBar);
    }
    return m_appBar;
}

void Scaffold::setBody(QWidget* body)
{
    if (m_body) {
        m_layout->removeWidget(m_body);
        m_body->deleteLater();
    }
    m_body = body;
    if (body)
        m_layout->addWidget(body, 1);
    // A newly added child is stacked above its siblings and would cover the floating button.
    if (m_fab)
        m_fab->raise();
}

void Scaffold::setFloatingActionButton(QAbstractButton* button)
{
    if (m_fab)
        m_fab->deleteLater();
    m_fab = button;
    if (button) {
        button->setParent(this);
        // setParent() hides a widget, so it has to be shown again explicitly.
        button->show();
        button->raise();
        placeFab();
    }
}

// Child widgets without a direction of their own inherit this one. The arrow's glyph and the
// button's corner are computed by hand and do not follow by themselves, so both are refreshed
// here.
void Scaffold::setRightToLeft(bool rtl)
{
    setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    if (m_appBar)
        m_appBar->refreshBackButton();
    placeFab();
}

void Scaffold::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeFab();
}

void Scaffold::placeFab()
{
    if (!m_fab)
        return;
    const QSize s = m_fab->sizeHint().expandedTo(QSize(56, 56));
    const int margin = 16;
    // The floating button sits in the bottom trailing corner.
    const int x = layoutDirection() == Qt::RightToLeft ? margin : width() - s.width() - margin;
    // In a 400 by 600 page a 56 by 56 button goes to x = 400 - 56 - 16 = 328 and y = 600 - 56 - 16
    // = 528; right to left, x is 16.
    m_fab->setGeometry(x, height() - s.height() - margin, s.width(), s.height());
    m_fab->raise();
}

// The name is tried as a theme icon first and is shown as text when no such icon exists. The
// background colour is taken from the theme once, at creation.
QAbstractButton* makeFloatingActionButton(const QString& textOrIconName, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("floatingActionButton"));
    button->setCursor(Qt::PointingHandCursor);
    const QIcon icon = QIcon::fromTheme(textOrIconName);
    if (!icon.isNull())
        button->setIcon(icon);
    else
        button->setText(textOrIconName);
    button->setMinimumSize(56, 56);
    const Theme& t = theme();
    button->setStyleSheet(QStringLiteral("QPushButton#floatingActionButton { background: %1; color: white;"
                                         " border-radius: 16px; font-size: 24px; padding: 0 16px; }")
                              .arg(t.primary.name()));
    return button;
}

} // namespace toolkit
