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

    // The one rule for every link the program opens, with or without this
    // plug-in: a well-formed http(s) address with a host, or a tel: or mailto:
    // link; nothing else (no files, no other schemes).
    static bool isAllowed(const QUrl& url);

    // Whether the link is allowed (isAllowed).
    bool canLaunch(const QUrl& url) const;
    // Opens the link; false when it cannot be launched or the system refused it.
    bool launch(const QUrl& url);
};
