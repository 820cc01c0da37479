#pragma once
// An embedded web view for the video library's player pages: created and
// initialised, then given an address. Its failures carry a code and a
// message. The page comes from the web view plug-in; without one (or without
// a web engine in this build) initialising fails with the code "unavailable".
//
// Only http(s) addresses with a host and file addresses inside the local
// project are loaded; any other fails with the code "refused-address". A player
// address of the local project's video library shows as a generated page that
// plays the stored video (see local_player_page.h).
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <stdexcept>

struct WebViewError : std::runtime_error {
    WebViewError(QString code, QString message);
    QString code;
    QString message;
};

class VideoWebView : public QWidget {
    Q_OBJECT
public:
    explicit VideoWebView(QWidget* parent = nullptr);

    QCoro::Task<> initialize();
    QCoro::Task<> loadUrl(QString address);

    static bool isAllowedAddress(const QUrl& url);
    QWidget* page() const { return m_page; }
    // The address last given to loadUrl.
    QString address() const { return m_address; }

Q_SIGNALS:
    void loadDone(bool ok);

private Q_SLOTS:
    void onLoadFinished(bool ok) { Q_EMIT loadDone(ok); }

private:
    QWidget* m_page = nullptr;
    QPointer<QObject> m_service;
    QString m_address;
};
