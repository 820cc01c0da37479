/*
 * Files a credit top-up in a fixed order: check the request, upload the receipt, read the user's
 * document, then pass a batch holding the payment document to the ledger together with a financial
 * record. The receipt goes first because both the payment and the record carry its download
 * address. Once the upload has started, a failure is held back until the receipt has been removed,
 * and is then rethrown to the caller.
 */
#include "services/top_up_request.h"

#include "cloud/core/text_format.h"
#include "common/log.h"
#include "common/spawn.h"
#include "resources/finance.h"

#include <QDateTime>

#include <cmath>

namespace topup {
namespace {

// Compares with the ASCII digits instead of asking QChar::isDigit, which would also accept digits
// of other scripts. Signs, spaces and decimal points are refused too, and so is an empty text.
bool digitsOnly(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

cloud::Error invalid(const QString& message) { return cloud::Error(QStringLiteral("invalid-argument"), message); }

// Removes an uploaded receipt after a failed request; its own failure is only logged.
QCoro::Task<> removeReceipt(cloud::StorageReference receipt)
{
    try {
        co_await receipt.del();
    } catch (const cloud::Error& e) {
        // A receipt that is not there is no failure here, because the upload itself may be what
        // failed. Neither handler rethrows these exceptions, so the caller can still report the
        // original error.
        if (e.code() != QLatin1String("storage/object-not-found"))
            velnor::logLine(QStringLiteral("Error removing payment receipt: ") + e.text());
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error removing payment receipt: ") + velnor::currentExceptionText());
    }
}

} // namespace

QString methodMobile() { return QStringLiteral("بريدي موب"); }
QString methodPostalOrder() { return QStringLiteral("حوالة بريدية"); }

bool isComplete(const TopUpRequest& r)
{
    return !r.fullName.isEmpty() && digitsOnly(r.phone) && digitsOnly(r.amount) && !r.method.isEmpty()
        && !r.receipt.isEmpty();
}

QString receiptPath(const QString& uid, qint64 us)
{
    // The local date-time as the ledger writes it, with "-" and "." in place
    // of ":" and "T", which file stores and file systems refuse.
    QString when = cloud::isoLocalTextShort(us);
    when.replace(QLatin1Char('T'), QLatin1Char(' ')).replace(QLatin1Char(':'), QLatin1Char('-'));
    // The random part keeps two receipts of the same moment apart. The three-value arg fills its
    // places in one pass, so a percent sign inside a value is not taken for another placeholder.
    return QStringLiteral("paymentImages/%1/%2 %3.jpg").arg(uid, when, cloud::autoId());
}

QCoro::Task<Filed> fileRequest(std::shared_ptr<cloud::Firestore> store, std::shared_ptr<cloud::Storage> files,
                               QString uid, TopUpRequest request)
{
    if (uid.isEmpty())
        throw invalid(QStringLiteral("Nobody is signed in."));
    if (!isComplete(request))
        throw invalid(QStringLiteral("The request is incomplete."));
    bool readable = false;
    const double amount = request.amount.toDouble(&readable);
    // The text holds only digits by now, so this stops a number too large for a double, such as
    // one of 400 digits.
    if (!readable || !std::isfinite(amount))
        throw invalid(QStringLiteral("The amount is not a number."));

    // Built once and kept outside the try block: the path contains the time and a random part, so
    // the clean-up could not build the same one again.
    const cloud::StorageReference receipt = files->ref(receiptPath(uid, cloud::nowMicros()));
    Filed filed;
    // C++ does not allow co_await inside a catch handler, so the exception is kept here and the
    // receipt is removed after the block.
    std::exception_ptr failure;
    try {
        co_await receipt.putData(request.receipt);
        filed.receiptUrl = co_await receipt.getDownloadURL();

        const cloud::DocumentSnapshot user = co_await store->doc(QStringLiteral("users/") + uid).get();
        const cloud::ValueMap& data = user.data();
        // Read before any write is prepared: a credit value that readCredit refuses ends the
        // request with no payment stored.
        const double credit = readCredit(data);

        const cloud::DocumentReference payment = store->collection(QStringLiteral("payments")).doc();
        filed.paymentId = payment.id();
        // The price stays the text as typed and creditbefore copies the stored value unconverted,
        // while the financial record below takes both as numbers.
        const cloud::ValueMap document{
            {QStringLiteral("name"), request.fullName},
            {QStringLiteral("phone_number"), request.phone},
            {QStringLiteral("payment_method"), request.method},
            {QStringLiteral("total_price"), request.amount},
            {QStringLiteral("payment_proof_url"), filed.receiptUrl},
            {QStringLiteral("timestamp"), cloud::FieldValue::serverTimestamp()},
            {QStringLiteral("status"), QStringLiteral("pending")},
            {QStringLiteral("username"), data.value(QStringLiteral("username"))},
            {QStringLiteral("creditbefore"), data.value(QStringLiteral("credit"))},
            {QStringLiteral("email"), data.value(QStringLiteral("email"))},
            {QStringLiteral("uid"), uid},
            {QStringLiteral("notes"), request.notes},
        };
        cloud::WriteBatch batch = store->batch();
        batch.set(payment, document);

        // Filing moves no money, so both credits are the same: a request of 1000 on a credit of
        // 200 records amount 1000, initial 200 and new 200.
        const FinancialRecord record{
            .description = QStringLiteral("The user requested a credit recharge."),
            .destinationID = QStringLiteral("PLATFORM"),
            .fileId = filed.receiptUrl,
            .operationType = QString::fromLatin1(ledger::kCreditRecharge),
            .relatedEntityId = QString(),
            .amount = amount,
            .initialCredit = credit,
            .newCredit = credit,
            .sourceID = uid,
            .timestamp = cloud::nowMicros(),
            .userId = uid,
            .userRole = QStringLiteral("STUDENT"),
        };
        const FinanceManagement finance(store);
        // The batch is moved into this call, so every write that belongs with the payment must be
        // added before it.
        QCoro::Task<QString> saving = finance.saveFinancialRecord(std::move(batch), record);
        filed.recordId = co_await std::move(saving);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (failure) {
        // Also after a failed upload: part of it may have been stored.
        co_await removeReceipt(receipt);
        std::rethrow_exception(failure);
    }
    co_return filed;
}

} // namespace topup
