#pragma once
// What the wallet tests share: the app fixture with the wallet's settings, a
// picture picker that answers for the user, and small fixture documents.
#include "app_fixture.h"
#include "wait_for.h"

#include "cloud/core/wait.h"
#include "common/log.h"
#include "toolkit/image_picker.h"
#include "toolkit/snack_bar.h"

#include <QDateTime>
#include <cmath>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QKeyEvent>
#include <QTest>

#include <optional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& texts, std::ostream* os)
{
    *os << '[' << texts.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace wallettest {

// Answers the picture question with the next path given (nullopt: cancel).
class FakePicker : public toolkit::ImagePicker {
public:
    std::optional<QString> next;
    int asked = 0;
    QCoro::Task<std::optional<QString>> pickImageFile(QWidget*) override
    {
        ++asked;
        const std::optional<QString> answer = next; // the member stays for the next question
        co_return answer;
    }
};

class WalletFixture : public testing_support::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        useWalletSettings();
        toolkit::clearSnackBarHistory();
    }

    void useWalletSettings()
    {
        cloud::Settings settings;
        settings.links.supportPhone = QStringLiteral("tel:+213555123456");
        settings.raw = {
            {QStringLiteral("links/supportPhone"), settings.links.supportPhone},
            {QStringLiteral("wallet/paymentReceiverName"), QStringLiteral("Karim Benali")},
            {QStringLiteral("wallet/paymentReceiverCcp"), QStringLiteral("0012345678")},
            {QStringLiteral("wallet/paymentReceiverKey"), QStringLiteral("42")},
            {QStringLiteral("wallet/paymentReceiverProvince"), QStringLiteral("16- الجزائر")},
            {QStringLiteral("wallet/paymentReceiverRip"), QStringLiteral("00799999001234567842")},
        };
        app = project.makeDefaultApp(settings);
    }

    // A file in the scratch folder with these bytes.
    QString scratchFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(scratch.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }

    std::optional<cloud::ValueMap> doc(const QString& path)
    {
        const auto snap = cloud::blockingWait(cloud::firestore()->doc(path).get());
        if (!snap.exists())
            return std::nullopt;
        return snap.data();
    }

    QList<cloud::DocumentSnapshot> all(const QString& collection)
    {
        return cloud::blockingWait(cloud::firestore()->collection(collection).get()).docs();
    }

    // Every object under a folder of the file store, as paths relative to the project's storage.
    QStringList objects(const QString& folder) const
    {
        const QDir root(project.path(QStringLiteral("storage")));
        QStringList out;
        QDirIterator it(root.filePath(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << root.relativeFilePath(it.next());
        out.sort();
        return out;
    }

    static QString lastSnack()
    {
        const QStringList history = toolkit::snackBarHistory();
        return history.isEmpty() ? QString() : history.last();
    }

    velnor::LogCapture log;
};

// Types `text` into a field key by key, as a keyboard of any script does
// (QTest::keyClicks knows Latin keys only).
inline void typeText(QWidget* field, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &release);
    }
}

// A typed JSON timestamp for fixtures.
inline QByteArray jsonTime(const QDateTime& t)
{
    return "{\"$timestamp\": \"" + t.toUTC().toString(Qt::ISODateWithMs).toUtf8() + "\"}";
}

} // namespace wallettest
