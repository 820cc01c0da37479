#pragma once
// The one failure type of the cloud layer. A failure carries a code ("not-found",
// "auth/wrong-password", "storage/object-not-found", ...) and a message; what()
// reads as the cloud services print their failures: "[code] message".
#include <QString>
#include <stdexcept>

namespace cloud {

class Error : public std::runtime_error {
public:
    // `scope` prefixes the code in the printed text only: store failures have
    // the bare code "not-found" and print as "[firestore/not-found] ...".
    Error(QString code, QString message, QString scope = {});

    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }
    QString text() const { return QString::fromUtf8(what()); }

private:
    QString m_code;
    QString m_message;
};

// Store failures ("[firestore/<code>] message").
Error storeError(const QString& code, const QString& message);

} // namespace cloud
