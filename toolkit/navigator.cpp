#include "toolkit/navigator.h"

#include "toolkit/scaffold.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <utility>

namespace toolkit {
namespace {

QList<QPointer<Navigator>>& allNavigators()
{
    static QList<QPointer<Navigator>> list;
    return list;
}

// The full-size layer of an overlay route: dims what lies below and centres
// the content.
class Barrier : public QWidget {
public:
    explicit Barrier(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("overlayBarrier"));
        setAttribute(Qt::WA_NoSystemBackground);
        auto* layout = new QVBoxLayout(this);
        layout->setAlignment(Qt::AlignCenter);
        layout->setContentsMargins(24, 24, 24, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 138));
    }
};

constexpr const char* kBackButtonProperty = "toolkitBackButton";

bool isBackKey(const QKeyEvent* key)
{
    if (key->isAutoRepeat())
        return false;
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Escape:
        return mods == Qt::NoModifier;
    case Qt::Key_Left:
        return mods == Qt::AltModifier;
    case Qt::Key_Back:
        return true;
    default:
        return false;
    }
}

// The navigator that the desktop's back in `widget` acts on: the nearest one
// holding it, else the last shown one of its window.
Navigator* navigatorForBack(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* nav = qobject_cast<Navigator*>(w))
            return nav;
    QWidget* window = widget->window();
    const auto& list = allNavigators();
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        if (*it && (*it)->window() == window && (*it)->isVisible())
            return it->data();
    return nullptr;
}

// Sees the desktop's back keys and the mouse's back button before any widget
// of a navigator's window does, so that no page or field can swallow them.
class DesktopBackFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress)
            return false;
        if (!watched->isWidgetType())
            return false;
        if (type == QEvent::KeyPress ? !isBackKey(static_cast<QKeyEvent*>(event))
                                     : static_cast<QMouseEvent*>(event)->button() != Qt::BackButton)
            return false;
        if (QApplication::activePopupWidget())
            return false; // a menu or a combo box's list closes itself
        Navigator* nav = navigatorForBack(static_cast<QWidget*>(watched));
        return nav && nav->desktopBack();
    }
};

void watchDesktopBack()
{
    static QPointer<DesktopBackFilter> filter;
    if (filter || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    filter = new DesktopBackFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

QCoro::Task<QVariant> awaitResult(QPointer<RouteResult> result)
{
    if (!result)
        co_return QVariant();
    const auto value = co_await qCoro(result.data(), &RouteResult::finished);
    co_return value;
}

} // namespace

Navigator::Navigator(QWidget* parent)
    : QWidget(parent)
    , m_pages(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("navigator"));
    m_pages->setContentsMargins(0, 0, 0, 0);
    m_pages->setStackingMode(QStackedLayout::StackOne);
    setFocusPolicy(Qt::StrongFocus);
    allNavigators().append(this);
    watchDesktopBack();
}

Navigator::~Navigator()
{
    allNavigators().removeAll(this);
    // The routes' widgets go first, so that a caller resumed below finds its
    // screen gone; then every caller awaiting a route is resumed with a null
    // result, so that its coroutine finishes instead of waiting for ever.
    const QList<Route> routes = std::exchange(m_routes, {});
    for (const Route& r : routes) {
        if (r.overlay)
            delete r.barrier.data();
        delete r.widget.data();
    }
    for (const Route& r : routes)
        finishRoute(r, QVariant()); // resumes them from the event loop
}

Navigator* Navigator::root()
{
    auto& list = allNavigators();
    list.removeAll(nullptr);
    return list.isEmpty() ? nullptr : list.first().data();
}

Navigator* Navigator::of(const QWidget* context)
{
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* nav = qobject_cast<Navigator*>(const_cast<QWidget*>(w)); nav && nav != context)
            return nav;
    }
    // A navigator outside any other holds itself; a page that was removed (or
    // was never pushed) has none.
    return qobject_cast<Navigator*>(const_cast<QWidget*>(context));
}

Navigator::Route Navigator::makePage(QWidget* page)
{
    Route r;
    r.widget = page;
    r.overlay = false;
    r.result = new RouteResult;
    return r;
}

void Navigator::addRoute(Route route)
{
    if (!route.overlay) {
        m_pages->addWidget(route.widget);
    } else {
        route.barrier->setGeometry(rect());
        route.barrier->show();
        route.barrier->raise();
    }
    m_routes.append(route);
    showTop();
    Q_EMIT routesChanged();
}

void Navigator::push(QWidget* page)
{
    addRoute(makePage(page));
}

QCoro::Task<QVariant> Navigator::pushForResult(QWidget* page)
{
    Route r = makePage(page);
    QPointer<RouteResult> result = r.result;
    addRoute(r);
    return awaitResult(result);
}

void Navigator::pushReplacement(QWidget* page)
{
    Route r = makePage(page);
    const int old = int(m_routes.size()) - 1;
    addRoute(r);
    if (old >= 0)
        removeRouteAt(old, QVariant());
}

void Navigator::pushAndRemoveUntil(QWidget* page, RoutePredicate keep)
{
    addRoute(makePage(page));
    for (int i = int(m_routes.size()) - 2; i >= 0; --i) {
        if (keep && m_routes[i].widget && keep(m_routes[i].widget))
            break;
        removeRouteAt(i, QVariant());
    }
}

void Navigator::popUntil(RoutePredicate stop)
{
    while (m_routes.size() > 1) {
        QWidget* t = top();
        if (stop && t && stop(t))
            break;
        pop();
    }
}

void Navigator::pushOverlay(QWidget* content, bool dismissible)
{
    Route r;
    r.widget = content;
    r.overlay = true;
    r.dismissible = dismissible;
    r.result = new RouteResult;
    auto* barrier = new Barrier(this);
    barrier->layout()->addWidget(content);
    barrier->installEventFilter(this);
    r.barrier = barrier;
    addRoute(r);
    content->setFocus();
}

QCoro::Task<QVariant> Navigator::showOverlay(QWidget* content, bool dismissible)
{
    pushOverlay(content, dismissible);
    return awaitResult(QPointer<RouteResult>(resultOfTop()));
}

RouteResult* Navigator::resultOfTop() const
{
    return m_routes.isEmpty() ? nullptr : m_routes.last().result;
}

bool Navigator::pop(QVariant result)
{
    if (m_routes.size() <= 1)
        return false;
    removeRouteAt(int(m_routes.size()) - 1, result);
    return true;
}

bool Navigator::maybePop()
{
    if (m_routes.isEmpty())
        return false;
    const Route& t = m_routes.last();
    if (t.overlay && !t.dismissible)
        return false;
    return pop();
}

bool Navigator::desktopBack()
{
    if (m_routes.isEmpty())
        return false;
    const Route& t = m_routes.last();
    if (t.overlay) {
        maybePop();
        return true;
    }
    if (m_routes.size() <= 1 || !t.widget)
        return false;
    QWidget* page = t.widget;
    const auto buttons = page->findChildren<QAbstractButton*>();
    for (QAbstractButton* b : buttons) {
        if (b->property(kBackButtonProperty).toBool() && b->isVisibleTo(page)) {
            if (b->isEnabled())
                b->click();
            return true;
        }
    }
    maybePop();
    return true;
}

void Navigator::markBackButton(QAbstractButton* button)
{
    if (button)
        button->setProperty(kBackButtonProperty, true);
}

void Navigator::removeRouteAt(int index, const QVariant& result)
{
    Route r = m_routes.takeAt(index);
    if (r.overlay) {
        if (r.barrier) {
            r.barrier->hide();
            r.barrier->deleteLater();
        }
    } else if (r.widget) {
        m_pages->removeWidget(r.widget);
        r.widget->hide();
        r.widget->setParent(nullptr);
        r.widget->deleteLater();
    }
    showTop();
    Q_EMIT routesChanged();
    finishRoute(r, result);
}

void Navigator::finishRoute(Route route, const QVariant& result)
{
    if (!route.result)
        return;
    RouteResult* res = route.result;
    Q_EMIT res->finished(result);
    // Awaiting callers hear the signal through a queued call on `res`; a loop
    // that flushes deletions before delivering queued calls would drop it if
    // `res` were scheduled for deletion now. The deletion is queued behind it.
    QMetaObject::invokeMethod(res, [res] { res->deleteLater(); }, Qt::QueuedConnection);
}

void Navigator::showTop()
{
    // The topmost page is the visible one. The overlays above it are drawn over
    // it in route order; those below it are covered (hidden, so that they take
    // no input) and come back as they were when the pages above them go.
    int topPageIndex = -1;
    for (int i = int(m_routes.size()) - 1; i >= 0; --i) {
        if (!m_routes[i].overlay && m_routes[i].widget) {
            m_pages->setCurrentWidget(m_routes[i].widget);
            topPageIndex = i;
            break;
        }
    }
    for (int i = 0; i < m_routes.size(); ++i) {
        const Route& r = m_routes[i];
        if (!r.overlay || !r.barrier)
            continue;
        if (i > topPageIndex) {
            r.barrier->setGeometry(rect());
            r.barrier->show();
            r.barrier->raise();
        } else {
            r.barrier->hide();
        }
    }
    // The keys go to the top route: the focus moves into it unless it is there.
    if (QWidget* t = top(); t && t->isVisible()) {
        QWidget* focus = window()->focusWidget();
        if (!focus || (focus != t && !t->isAncestorOf(focus)))
            t->setFocus(Qt::OtherFocusReason);
    }
}

QWidget* Navigator::top() const
{
    return m_routes.isEmpty() ? nullptr : m_routes.last().widget.data();
}

QWidget* Navigator::topPage() const
{
    for (int i = int(m_routes.size()) - 1; i >= 0; --i)
        if (!m_routes[i].overlay)
            return m_routes[i].widget;
    return nullptr;
}

QList<QWidget*> Navigator::routes() const
{
    QList<QWidget*> list;
    for (const Route& r : m_routes)
        list.append(r.widget);
    return list;
}

bool Navigator::contains(const QWidget* route) const
{
    for (const Route& r : m_routes)
        if (r.widget == route)
            return true;
    return false;
}

bool Navigator::isOverlay(const QWidget* route) const
{
    for (const Route& r : m_routes)
        if (r.widget == route)
            return r.overlay;
    return false;
}

int Navigator::routeIndexOf(const QWidget* widget) const
{
    for (const QWidget* w = widget; w && w != this; w = w->parentWidget()) {
        for (int i = 0; i < m_routes.size(); ++i)
            if (m_routes[i].widget == w)
                return i;
    }
    return -1;
}

bool Navigator::isCurrent(const QWidget* widget) const
{
    const int i = routeIndexOf(widget);
    return i >= 0 && i == m_routes.size() - 1;
}

void Navigator::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (const Route& r : m_routes)
        if (r.overlay && r.barrier)
            r.barrier->setGeometry(rect());
}

void Navigator::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !m_routes.isEmpty() && m_routes.last().overlay) {
        maybePop();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool Navigator::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_routes.isEmpty() && m_routes.last().overlay && watched == m_routes.last().barrier) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            QWidget* content = m_routes.last().widget;
            if (content && !content->geometry().contains(me->position().toPoint())) {
                maybePop();
                return true;
            }
        } else if (event->type() == QEvent::KeyPress
                   && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            maybePop();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace toolkit
