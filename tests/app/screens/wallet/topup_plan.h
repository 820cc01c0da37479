#pragma once
// What each client of the concurrency tests files: request `i` of client
// `tag`, known to the client program and to the test that checks the result.
#include "services/top_up_request.h"

namespace wallettest {

inline topup::TopUpRequest plannedRequest(int tag, int i)
{
    topup::TopUpRequest r;
    r.fullName = QStringLiteral("Client %1").arg(tag);
    r.phone = QStringLiteral("0555%1").arg(tag * 100 + i, 6, 10, QLatin1Char('0'));
    // Whole amounts, unique per request; the first of each client with a leading zero.
    r.amount = QString::number(100 + tag * 10 + i);
    if (i == 0)
        r.amount.prepend(QLatin1Char('0'));
    r.method = (i % 2) ? topup::methodPostalOrder() : topup::methodMobile();
    r.notes = (i % 2) ? QString() : QStringLiteral("request %1").arg(i);
    // A PNG signature, then bytes of every value and the request's own mark.
    r.receipt = QByteArray("\x89PNG\r\n\x1a\n", 8);
    for (int b = 0; b < 256; ++b)
        r.receipt.append(char(b));
    r.receipt.append(QStringLiteral("client %1 request %2").arg(tag).arg(i).toUtf8());
    return r;
}

} // namespace wallettest
