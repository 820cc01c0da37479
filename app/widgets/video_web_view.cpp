#include "widgets/video_web_view.h"

#include "cloud/app.h"
#include "cloud/core/settings.h"
#include "widgets/local_player_page.h"

#include <nimbel/services.h>

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QVBoxLayout>

WebViewError::WebViewError(QString code_, QString message_)
    : std::runtime_error(QString(QStringLiteral("[") + code_ + QStringLiteral("] ") + message_).toStdString())
    , code(std::move(code_))
    , message(std::move(message_))
{
}

VideoWebView::VideoWebView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("VideoWebView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

bool VideoWebView::isAllowedAddress(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (!url.isLocalFile() || !cloud::hasDefaultApp())
        return false;
    const cloud::Settings settings = cloud::settings();
    if (settings.backend != QLatin1String("local") || settings.projectDir.isEmpty())
        return false;
    const QString root = QDir(settings.projectDir).canonicalPath();
    const QString file = QFileInfo(url.toLocalFile()).canonicalFilePath();
    return !root.isEmpty() && !file.isEmpty() && file.startsWith(root + QLatin1Char('/'));
}

QCoro::Task<> VideoWebView::initialize()
{
    if (m_page)
        co_return;
    QObject* service = nimbel::ServiceRegistry::instance().find(QStringLiteral("web_view"));
    bool available = false;
    if (service)
        QMetaObject::invokeMethod(service, "isAvailable", Qt::DirectConnection, Q_RETURN_ARG(bool, available));
    QWidget* page = nullptr;
    if (available)
        QMetaObject::invokeMethod(service, "createView", Qt::DirectConnection, Q_RETURN_ARG(QWidget*, page),
                                  Q_ARG(QWidget*, this));
    if (!page)
        throw WebViewError(QStringLiteral("unavailable"), QStringLiteral("No web engine is available on this system."));
    m_page = page;
    m_service = service;
    layout()->addWidget(page);
    connect(page, SIGNAL(loadFinished(bool)), this, SLOT(onLoadFinished(bool)));
    co_return;
}

QCoro::Task<> VideoWebView::loadUrl(QString address)
{
    m_address = address;
    if (const std::optional<local_player::Page> local = local_player::pageFor(address)) {
        if (!m_page)
            throw WebViewError(QStringLiteral("not-initialized"), QStringLiteral("The web view is not initialised."));
        bool shown = false;
        if (m_service)
            QMetaObject::invokeMethod(m_service, "setHtml", Qt::DirectConnection, Q_RETURN_ARG(bool, shown),
                                      Q_ARG(QWidget*, m_page), Q_ARG(QString, local->html),
                                      Q_ARG(QUrl, local->baseUrl));
        if (!shown)
            throw WebViewError(QStringLiteral("unavailable"), QStringLiteral("The web view cannot show the player page."));
        const std::optional<bool> ok = co_await qCoro(this, &VideoWebView::loadDone, std::chrono::seconds(60));
        if (!ok)
            throw WebViewError(QStringLiteral("timeout"), QStringLiteral("The page did not load in time: ") + address);
        if (!*ok)
            throw WebViewError(QStringLiteral("load-failed"), QStringLiteral("The page could not be loaded: ") + address);
        co_return;
    }
    const QUrl url(address);
    if (!isAllowedAddress(url))
        throw WebViewError(QStringLiteral("refused-address"), QStringLiteral("The address is not allowed: ") + address);
    if (!m_page)
        throw WebViewError(QStringLiteral("not-initialized"), QStringLiteral("The web view is not initialised."));
    m_page->setProperty("url", url); // loads the page
    const std::optional<bool> ok = co_await qCoro(this, &VideoWebView::loadDone, std::chrono::seconds(60));
    if (!ok)
        throw WebViewError(QStringLiteral("timeout"), QStringLiteral("The page did not load in time: ") + address);
    if (!*ok)
        throw WebViewError(QStringLiteral("load-failed"), QStringLiteral("The page could not be loaded: ") + address);
}
