#include "screens/tutorials/web_view_start.h"

#include "common/log.h"
#include "common/spawn.h"
#include "toolkit/dialogs.h"
#include "utils/on_demand.h"

#include <nimbel/services.h>

#include <QTimer>

namespace web_view_start {

QCoro::Task<std::optional<WebViewError>> initializeAndLoad(QPointer<VideoWebView> view, QString address)
{
    try {
        // The web engine is loaded by the first web view: the page shows its
        // progress indicator first (the view itself stays hidden until ready).
        // Without the web view service there is nothing to load and the page
        // fails at once.
        if (view && nimbel::ServiceRegistry::instance().find(QStringLiteral("web_view"))) {
            QWidget* page = view->parentWidget() ? view->parentWidget() : view.data();
            co_await on_demand::untilDrawn(QPointer<QWidget>(page), QStringLiteral("velnor_web_engine"));
        }
        if (!view)
            co_return std::nullopt;
        co_await view->initialize();
        if (!view)
            co_return std::nullopt;
        co_await view->loadUrl(address);
    } catch (const WebViewError& e) {
        co_return e;
    }
    co_return std::nullopt;
}

void reportFailure(QWidget* page, const WebViewError& error)
{
    velnor::logLine(QStringLiteral("Error initializing Windows WebView: ") + error.message);
    const QString text = QStringLiteral("Failed to load WebView on Windows. Code: ") + error.code
        + QStringLiteral(", Message: ") + error.message;
    QTimer::singleShot(0, page, [self = QPointer<QWidget>(page), text] {
        if (self)
            velnor::spawn(toolkit::showMessageDialog(self, QStringLiteral("Error"), text, QStringLiteral("OK")));
    });
}

} // namespace web_view_start
