#pragma once
// A user's wallet: the credit, the history of top-up requests (newest first)
// and the way into a new request. Texts in Arabic for every edition; the page
// keeps the left-to-right layout, the lines of each payment card aligned right.
#include "cloud/firestore/firestore.h"
#include "services/wallet_service.h"
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>
#include <QList>

class QLabel;
class QPushButton;
class QVBoxLayout;

class WalletScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    // `uid`: the signed-in user whose wallet is shown. Starts both loads from
    // `store` (the default app's store when null).
    explicit WalletScreen(QString uid, std::shared_ptr<cloud::Firestore> store = {}, QWidget* parent = nullptr);

    // Loads the credit: its whole part (the fraction dropped) is shown.
    QCoro::Task<> fetchUserCredit();
    // Loads the user's `payments`, newest first, once.
    QCoro::Task<> fetchAllPayments();

    // What the page holds and shows (for tests).
    bool creditLoaded() const { return m_creditLoaded; }
    bool paymentsLoaded() const { return m_paymentsLoaded; }
    QString creditText() const;
    const QList<cloud::ValueMap>& payments() const { return m_payments; }
    // The four lines of each card shown, in order.
    QList<QStringList> cardLines() const;
    QList<QWidget*> cards() const { return m_cards; }
    QString emptyText() const; // "لا توجد مدفوعات" when shown, else empty
    QPushButton* topUpButton() const { return m_topUp; }
    QPushButton* supportLine() const { return m_support; }

    // The label and card colour of a status value.
    static QString statusLabel(const cloud::Value* status);
    static QColor statusColour(const cloud::Value* status);
    // A payment time in local time as "dd MM yyyy HH:mm", Western digits.
    static QString paymentDate(const cloud::Value* timestamp);
    // The whole part of a credit as text ("1499", "-20").
    static QString wholePart(double credit);

private:
    void showPayments();
    QWidget* buildPaymentCard(const cloud::ValueMap& payment);
    void openTopUp();

    QString m_uid;
    WalletService m_service;
    double m_credit = 0; // already whole
    QList<cloud::ValueMap> m_payments;
    bool m_creditLoaded = false;
    bool m_paymentsLoaded = false;

    QLabel* m_creditLabel = nullptr;
    QPushButton* m_topUp = nullptr;
    QPushButton* m_support = nullptr;
    QWidget* m_history = nullptr;
    QVBoxLayout* m_historyLayout = nullptr;
    QLabel* m_empty = nullptr;
    QList<QWidget*> m_cards;
};
