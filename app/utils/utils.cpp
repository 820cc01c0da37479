/*
 * Reads the account, one picture file and the interface language for the screens, turning a
 * missing account service or an unreadable file into an empty or missing result with a log line.
 * The page language is decided in steps: page direction, then the session's country, then the
 * device language.
 */
#include "utils/utils.h"

#include "cloud/app.h"
#include "common/log.h"
#include "toolkit/image_picker.h"
#include "toolkit/locale.h"
#include "toolkit/snack_bar.h"
#include "utils/session.h"

#include <QApplication>
#include <QCoro/QCoroFuture>
#include <QFile>
#include <QWidget>
#include <QtConcurrent>

QString signedInUidOrEmpty()
{
    // Reaching the account service can throw; the catch turns that into the same empty uid as
    // having nobody signed in.
    try {
        if (const auto user = cloud::auth()->currentUser())
            return user->uid;
    } catch (const velnor::Error& e) {
        velnor::logLine(QStringLiteral("No account service: ") + e.text());
    }
    return {};
}

QCoro::Task<std::optional<QByteArray>> pickImage()
{
    const std::optional<QString> path = co_await toolkit::imagePicker().pickImageFile(QApplication::activeWindow());
    if (!path) {
        velnor::logLine(QStringLiteral("No Image Selected"));
        co_return std::nullopt;
    }
    const QString file = *path;
    QFuture<std::pair<QByteArray, QString>> reading = QtConcurrent::run([file] {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return std::pair(QByteArray(), f.errorString());
        const QByteArray bytes = f.readAll();
        // readAll can return part of a file when reading fails, so the error state decides, not
        // the bytes. An empty file that reads without error still yields a value, holding no
        // bytes.
        if (f.error() != QFileDevice::NoError)
            return std::pair(QByteArray(), f.errorString());
        return std::pair(bytes, QString());
    });
    const std::pair<QByteArray, QString> result = co_await reading;
    if (!result.second.isEmpty()) {
        velnor::logLine(QStringLiteral("Error reading image: ") + result.second);
        co_return std::nullopt;
    }
    co_return result.first;
}

QString getPhoneLanguage()
{
    return toolkit::languageCode(toolkit::systemUiLanguages());
}

QLocale::Language pageLanguage(const QWidget* page)
{
    if (page && page->isRightToLeft())
        return QLocale::Arabic;
    if (session().country() == QLatin1String("FR"))
        return QLocale::French;
    if (session().country() == QLatin1String("DZ") || session().country() == QLatin1String("MA"))
        return QLocale::Arabic;
    // Any other country ends the choice here: with "US" the page is English even on an Arabic
    // device.
    if (!session().country().isEmpty())
        return QLocale::English;
    const QString device = getPhoneLanguage();
    if (device == QLatin1String("ar"))
        return QLocale::Arabic;
    if (device == QLatin1String("fr"))
        return QLocale::French;
    return QLocale::English;
}
