#pragma once
// Stand-ins for the web view service in screen tests: a view that records the
// address it is given instead of showing it, and a service that hands out
// such views and records the page and base address set on them. Publish the
// service as "web_view" in nimbel::ServiceRegistry.
#include "cloud/core/wait.h"
#include "widgets/video_web_view.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace testing_support {

class RecordingWebView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QUrl url READ url WRITE setUrl)
public:
    using QWidget::QWidget;
    QUrl url() const { return m_url; }
    void setUrl(const QUrl& url)
    {
        m_url = url;
        finishSoon();
    }
    void finishSoon()
    {
        QTimer::singleShot(0, this, [this] { Q_EMIT loadFinished(true); });
    }
Q_SIGNALS:
    void loadFinished(bool ok);

private:
    QUrl m_url;
};

class RecordingWebViewService : public QObject {
    Q_OBJECT
public:
    QPointer<RecordingWebView> view;
    QString html;
    QUrl baseUrl;

    Q_INVOKABLE bool isAvailable() const { return true; }
    Q_INVOKABLE QWidget* createView(QWidget* parent)
    {
        view = new RecordingWebView(parent);
        return view;
    }
    Q_INVOKABLE bool setHtml(QWidget* target, const QString& page, const QUrl& base)
    {
        if (target != view)
            return false;
        html = page;
        baseUrl = base;
        view->finishSoon();
        return true;
    }
};

// Loads `address` in a fresh VideoWebView on the published web view service;
// returns the code of the WebViewError it fails with, empty when it loads.
inline QString webViewLoadErrorCode(const QString& address)
{
    VideoWebView view;
    cloud::blockingWait(view.initialize());
    QString code;
    try {
        cloud::blockingWait(view.loadUrl(address));
    } catch (const WebViewError& e) {
        code = e.code;
    }
    return code;
}

} // namespace testing_support
