#pragma once
// The failure type of the program's services. A failure carries a code
// ("not-found", "auth/wrong-password", "http/timeout", ...) and a message;
// what() reads as the cloud services print their failures: "[code] message".
// The cloud layer knows it as cloud::Error.
#include <QString>
#include <stdexcept>

namespace velnor {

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

} // namespace velnor
