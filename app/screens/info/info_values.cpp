/*
 * Copies the build's settings into one plain struct, read afresh on each call.
 */
#include "screens/info/info_values.h"

#include "cloud/app.h"

InfoValues infoValues()
{
    InfoValues values;
    if (!cloud::hasDefaultApp())
        return values;
    const cloud::Settings settings = cloud::settings();
    values.contactAddress = settings.info.contactAddress;
    values.developerCredit = settings.info.developerCredit;
    // Trimmed, so a value of blanks alone becomes empty and Privacy leaves the signature out.
    values.authorName = settings.value(QStringLiteral("info/authorName")).trimmed();
    values.donationAccount = settings.info.donationAccount;
    values.donationKey = settings.info.donationKey;
    return values;
}
