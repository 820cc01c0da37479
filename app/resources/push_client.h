#pragma once
// The push-messaging client: permission, device token, the message that
// opened the program, the background handler and the messages that arrive
// while the program runs. The desktop edition has no push service (no plug-in
// publishes one): permission is reported as granted, every other call fails
// with cloud::Error "messaging/unavailable", and no message ever arrives.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <optional>

struct RemoteNotification {
    QString title;
    QString body;
};

struct RemoteMessage {
    QString messageId;
    std::optional<RemoteNotification> notification;
    QVariantMap data;
};

class PushClient : public QObject {
    Q_OBJECT
public:
    enum class AuthorizationStatus { Authorized, Provisional, Denied, NotDetermined };
    using BackgroundHandler = QCoro::Task<> (*)(RemoteMessage);

    static PushClient& instance();

    QCoro::Task<AuthorizationStatus> requestPermission(bool alert, bool badge, bool sound, bool announcement,
                                                       bool carPlay, bool criticalAlert, bool provisional);
    QCoro::Task<QString> getToken();
    QCoro::Task<std::optional<RemoteMessage>> getInitialMessage();
    void onBackgroundMessage(BackgroundHandler handler);

Q_SIGNALS:
    // A message received while the program runs.
    void onMessage(const RemoteMessage& message);

private:
    PushClient() = default;
};
