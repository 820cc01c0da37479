#pragma once
// The embedded web view, on Qt WebEngine when the build has it. The engine
// lives in a module (libvelnor_web_engine) loaded by the first call of
// isAvailable() or createView(), not at start-up; when it cannot be loaded
// isAvailable() is false and the application shows its fallback where a page
// would be.
//
// createView gives a view widget with a writable "url" property (setting it
// loads the page) and a loadFinished(bool) signal. Media in its pages play
// without a user gesture, so a player page's autoplay works. Run as root, the
// engine's sandbox is turned off (QTWEBENGINE_DISABLE_SANDBOX=1), which the
// engine requires there.
#include <QObject>
#include <QUrl>

class QWidget;

class WebViewService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServiceName = "web_view";

    explicit WebViewService(QObject* parent = nullptr);

    Q_INVOKABLE bool isAvailable() const;
    // A new view inside `parent`, or nullptr when unavailable.
    Q_INVOKABLE QWidget* createView(QWidget* parent);
    // Shows `html` in a view made by createView, as a page at `baseUrl` (whose
    // files it may then load); loadFinished(bool) follows. False for any other
    // widget.
    Q_INVOKABLE bool setHtml(QWidget* view, const QString& html, const QUrl& baseUrl);
};
