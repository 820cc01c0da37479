#pragma once
// The values of the information pages that belong to the build, not the
// program: settings "info/contactAddress", "info/developerCredit",
// "info/authorName", "info/donationAccount" and "info/donationKey". Empty
// when unset (or before the cloud app exists).
#include <QString>

struct InfoValues {
    QString contactAddress;   // the maker's contact address
    QString developerCredit;  // the developer's credit line, with a contact address
    QString authorName;       // signs the privacy policy
    QString donationAccount;  // the CCP account number of the donation page
    QString donationKey;      // that account's key
};

InfoValues infoValues();
