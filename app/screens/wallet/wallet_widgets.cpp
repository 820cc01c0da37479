/*
 * Supplies the support line and the failure report for the wallet pages. The number comes from the
 * settings through supportPhoneNumber, both for the button's text and again at each click.
 */
#include "screens/wallet/wallet_widgets.h"

#include "cloud/app.h"
#include "common/log.h"
#include "utils/url_launcher.h"
#include "utils/utils.h"

#include <QUrl>

namespace wallet {
namespace {

QString supportLink()
{
    // The settings are read only when a default app exists; otherwise the link is empty.
    return cloud::hasDefaultApp() ? cloud::settings().links.supportPhone.trimmed() : QString();
}

} // namespace

QString supportPhoneNumber()
{
    QString link = supportLink();
    // Drops the four characters of the scheme in any letter case: "TEL:0123" gives "0123", and a
    // bare "0123" stays as it is.
    if (link.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
        link.remove(0, 4);
    return link;
}

QPushButton* makeSupportLine(QWidget* parent)
{
    auto* line = new QPushButton(QStringLiteral("للدعم الفني يرجى الاتصال على: ") + supportPhoneNumber(), parent);
    line->setObjectName(QStringLiteral("supportLine"));
    line->setFlat(true);
    line->setCursor(Qt::PointingHandCursor);
    line->setStyleSheet(QStringLiteral("QPushButton { color: #2196F3; font-weight: bold; text-decoration: underline;"
                                       " border: none; background: transparent; padding: 4px; }"));
    // The button is also the context object, so the connection ends with it. Without a number the
    // click does nothing.
    QObject::connect(line, &QPushButton::clicked, line, [] {
        const QString number = supportPhoneNumber();
        if (number.isEmpty())
            return;
        const QUrl url(QStringLiteral("tel:") + number);
        if (url_launcher::canLaunch(url))
            url_launcher::launch(url);
    });
    return line;
}

void reportFailure(QWidget* page, const QString& logWhat, const QString& shownPrefix, const QString& failure)
{
    velnor::logLine(logWhat + QStringLiteral(": ") + failure);
    showSnackBar(page, shownPrefix + failure);
}

} // namespace wallet
