#pragma once
// The push-messaging client that the narrow shell asks for permission, for the
// device token and for the messages that arrive while the program runs. The
// desktop edition has no push service: permission is reported as granted, the
// token request fails with cloud::Error "messaging/unavailable", and no
// message ever arrives.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <optional>

struct PushNotification {
    QString title;
    QString body;
};

struct PushMessage {
    std::optional<PushNotification> notification;
    QVariantMap data;
};

class PushClient : public QObject {
    Q_OBJECT
public:
    enum class AuthorizationStatus { Authorized, Provisional, Denied, NotDetermined };

    static PushClient& instance();

    QCoro::Task<AuthorizationStatus> requestPermission(bool alert, bool badge, bool sound, bool announcement,
                                                       bool carPlay, bool criticalAlert, bool provisional);
    QCoro::Task<QString> getToken();

Q_SIGNALS:
    // A message received while the program runs.
    void onMessage(const PushMessage& message);

private:
    PushClient() = default;
};
