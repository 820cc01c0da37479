#pragma once
// The access token with which push messages are sent: the OAuth 2.0
// service-account flow on the credential the settings name ([push]
// serviceAccountFile). The token is kept until shortly before it expires.
// Neither the credential nor the token is ever logged.
#include "cloud/messaging/service_account.h"

#include <QCoro/QCoroTask>
#include <QString>

class GetServerKey {
public:
    // The access token; failures (no credential configured, an unreadable
    // credential, a refused token request) reach the caller.
    QCoro::Task<QString> getServerKeyToken() const;
};

// The credential file of the settings (a relative path is taken from the
// settings file's folder); empty when none is configured.
QString pushCredentialFile();
// Whether push messages can be sent at all: a credential file is configured.
bool pushConfigured();
// Reads the configured credential. Throws cloud::Error("messaging/no-credential")
// when none is configured, or the credential's own failure.
cloud::messaging::ServiceAccount loadPushServiceAccount();
