#pragma once
// The version gate of the shells. The back office keeps one `versions` document
// per program version; when the document of this shell's version withdraws it
// for the user's edition or category, or marks it out of service, a dialog that
// cannot be dismissed blocks the program. Its only button opens the place where
// a newer version can be had and leaves the dialog open.
//
// The narrow and the wide shell differ only in the version they ask about and
// in their dialogs (see forNarrowShell() and forWideShell()).
#include "cloud/core/value.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

class QWidget;

namespace toolkit {
struct DialogOptions;
}

class VersionGate {
public:
    enum class Verdict { Pass, Update, OutOfService };

    struct Dialogs {
        QString arabicUpdateText;                              // the update dialog's Arabic text
        std::function<QString(const cloud::ValueMap&)> updateAddress;
        QString outOfServiceAddress;
    };

    VersionGate(QString version, Dialogs dialogs);

    // Version "app/version" of the settings; both dialogs open the app store page.
    static VersionGate forNarrowShell();
    // Version "app/wideVersion"; the update dialog opens the document's LinkP,
    // the out-of-service dialog the program's page of links.
    static VersionGate forWideShell();

    const QString& version() const { return m_version; }

    // The data of the first `versions` document whose `version` is this gate's
    // version, or an empty map. A failed read throws.
    QCoro::Task<cloud::ValueMap> fetchVersions() const;

    // Only the value false withdraws. A withdrawal wins over "out of service".
    static Verdict verdict(const cloud::ValueMap& versions, const QString& editionCode, const QString& category);

    // The dialog for a verdict other than Pass, in Arabic for "DZ" and "MA" and
    // in French otherwise.
    toolkit::DialogOptions dialog(Verdict verdict, const cloud::ValueMap& versions, const QString& editionCode) const;

    // Shows the dialog the verdict asks for on the navigator holding `context`
    // (nothing for Pass). The dialog never closes, so this never completes
    // while the navigator lives.
    QCoro::Task<> checkForUpdates(QWidget* context, cloud::ValueMap versions, QString editionCode,
                                  QString category) const;

private:
    QString m_version;
    Dialogs m_dialogs;
};
