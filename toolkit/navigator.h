#pragma once
// A stack of routes filling one area of the window: full pages, and overlays
// (dialogs, sheets) drawn over the page below behind a barrier. Pages are owned
// by the navigator and deleted after they are popped; code that awaits across a
// pop must check its own QPointer before touching members.
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QStackedLayout;

namespace toolkit {

class RouteResult;

// When a navigator goes away, the callers awaiting its routes (pushForResult,
// showOverlay, dialogs) are resumed with a null result after its pages are gone.
class Navigator : public QWidget {
    Q_OBJECT
public:
    using RoutePredicate = std::function<bool(QWidget*)>;

    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    // The navigator that holds `context` (its nearest ancestor); a navigator
    // held by none is its own. Null for a page that was removed or never
    // pushed: callers check, and never fall back to another navigator.
    static Navigator* of(const QWidget* context);
    // The first navigator created that still exists.
    static Navigator* root();

    // Full-page routes.
    void push(QWidget* page);
    QCoro::Task<QVariant> pushForResult(QWidget* page);
    // Replaces the top route with `page`.
    void pushReplacement(QWidget* page);
    // Pushes `page`, then removes the routes below it from the top down until
    // `keep` accepts one; a null predicate removes every other route.
    void pushAndRemoveUntil(QWidget* page, RoutePredicate keep = {});
    // Pops routes until `stop` accepts the top one (or one route is left).
    void popUntil(RoutePredicate stop);

    // Overlay routes: `content` is centred over a barrier. A dismissible overlay
    // closes on a click on the barrier or on Escape, with a null result.
    QCoro::Task<QVariant> showOverlay(QWidget* content, bool dismissible = true);
    void pushOverlay(QWidget* content, bool dismissible = true);

    // Pops the top route (page or overlay) with `result`. The last route stays.
    bool pop(QVariant result = {});
    // What the user's back gesture does: like pop(), but an overlay that cannot be
    // dismissed stays.
    bool maybePop();
    bool canPop() const { return m_routes.size() > 1; }

    // The desktop's back (Escape, Alt+Left, the mouse's back button, the Back
    // key), wherever the focus or the pointer is in the navigator's window: an
    // overlay goes as maybePop() allows; a page goes as its way back would (its
    // marked back button when shown, which is then clicked, even if disabled it
    // keeps the page; else its app bar's arrow, i.e. maybePop()). The first
    // route never goes. True when the back was taken by the top route (also
    // when a non-dismissible overlay stays).
    bool desktopBack();
    // Marks `button` as the way back of the page holding it, for pages whose
    // app bar has its own back button in place of the automatic arrow.
    static void markBackButton(QAbstractButton* button);
    int depth() const { return int(m_routes.size()); }

    QWidget* top() const;          // the top route's widget
    QWidget* topPage() const;      // the topmost full page
    QList<QWidget*> routes() const;
    bool contains(const QWidget* route) const;
    bool isOverlay(const QWidget* route) const;
    // Whether `widget` is, or sits inside, the top route.
    bool isCurrent(const QWidget* widget) const;
    // Index of the route holding `widget` (0 = bottom), or -1.
    int routeIndexOf(const QWidget* widget) const;

Q_SIGNALS:
    void routesChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Route {
        QPointer<QWidget> widget;     // the page, or the overlay's content
        QPointer<QWidget> barrier;    // overlays only: the full-size layer holding the content
        bool overlay = false;
        bool dismissible = true;
        RouteResult* result = nullptr;
    };

    Route makePage(QWidget* page);
    void addRoute(Route route);
    void finishRoute(Route route, const QVariant& result);
    void removeRouteAt(int index, const QVariant& result);
    void showTop();
    RouteResult* resultOfTop() const;

    QStackedLayout* m_pages = nullptr;
    QList<Route> m_routes;
};

// Emits finished() once when its route is popped or removed.
class RouteResult : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void finished(QVariant result);
};

} // namespace toolkit
