#pragma once
// Opening links with the system's handler: web pages, telephone numbers and
// e-mail addresses, nothing else.
#include <QObject>
#include <QUrl>

class UrlLauncherService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServiceName = "url_launcher";

    explicit UrlLauncherService(QObject* parent = nullptr);

    // True for a well-formed http(s) address with a host, or a tel: or mailto: link.
    bool canLaunch(const QUrl& url) const;
    // Opens the link; false when it cannot be launched or the system refused it.
    bool launch(const QUrl& url);
};
