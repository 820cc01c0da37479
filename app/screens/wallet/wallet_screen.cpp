/*
 * Shows one user's credit and past top-up requests, and opens the form for a new request. The
 * constructor builds the whole page first, then starts two independent loads, one for the credit
 * and one for the payments. Each load watches the page through a QPointer while it waits, then
 * stores its result and redraws its own part, or reports the failure and leaves that part as it
 * was. showPayments alone turns m_payments into widgets, so m_cards and m_empty describe the list
 * it last drew.
 */
#include "screens/wallet/wallet_screen.h"

#include "common/log.h"
#include "common/spawn.h"
#include "screens/wallet/recharge.h"
#include "screens/wallet/wallet_widgets.h"
#include "toolkit/navigator.h"
#include "toolkit/with_navigator.h"

#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor kWalletBlue(0x21, 0x96, 0xF3);

// Plain text is forced because a QLabel otherwise guesses the format: a stored value such as
// "<b>1</b>" would be drawn as markup instead of as written.
QLabel* walletLabel(const QString& text, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A stored value as it prints; missing or null shows nothing.
QString shown(const cloud::ValueMap& map, const char* key)
{
    const cloud::Value* v = map.find(QString::fromLatin1(key));
    return (!v || v->isNull()) ? QString() : v->toString();
}

} // namespace

WalletScreen::WalletScreen(QString uid, std::shared_ptr<cloud::Firestore> store, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_uid(std::move(uid))
    , m_service(std::move(store))
{
    setObjectName(QStringLiteral("WalletScreen"));
    setTitle(QStringLiteral("رصيدي"));

    auto* body = new QWidget;
    // Set explicitly so that the page and its children do not inherit a right-to-left direction
    // from the application.
    body->setLayoutDirection(Qt::LeftToRight);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 8);
    column->setSpacing(12);

    auto* creditCard = new QFrame;
    creditCard->setObjectName(QStringLiteral("creditCard"));
    // The selector names the frame, so the background and the rounded corners do not spread to the
    // labels and the button inside it.
    creditCard->setStyleSheet(QStringLiteral("#creditCard { background: palette(base); border-radius: 12px; }"));
    auto* creditColumn = new QVBoxLayout(creditCard);
    creditColumn->setContentsMargins(16, 16, 16, 16);
    auto* caption = walletLabel(QStringLiteral("رصيدك"));
    caption->setAlignment(Qt::AlignCenter);
    QFont captionFont = caption->font();
    captionFont.setPointSizeF(captionFont.pointSizeF() * 1.3);
    caption->setFont(captionFont);
    creditColumn->addWidget(caption);
    auto* amountRow = new QHBoxLayout;
    // Equal stretches before the number and after the currency keep the pair centred however long
    // the number is.
    amountRow->addStretch(1);
    // Reads "0" until fetchUserCredit succeeds, and stays so if it fails.
    m_creditLabel = walletLabel(wholePart(0));
    m_creditLabel->setObjectName(QStringLiteral("credit"));
    m_creditLabel->setStyleSheet(QStringLiteral("color: #2196F3; font-weight: bold; font-size: 34pt;"));
    amountRow->addWidget(m_creditLabel, 0, Qt::AlignBaseline);
    amountRow->addSpacing(6);
    auto* currency = walletLabel(QStringLiteral("DZD"));
    currency->setStyleSheet(QStringLiteral("color: #2196F3; font-weight: bold; font-size: 16pt;"));
    amountRow->addWidget(currency, 0, Qt::AlignBaseline);
    amountRow->addStretch(1);
    creditColumn->addLayout(amountRow);
    m_topUp = new QPushButton(QStringLiteral("شحن الرصيد"));
    m_topUp->setObjectName(QStringLiteral("topUp"));
    m_topUp->setCursor(Qt::PointingHandCursor);
    m_topUp->setStyleSheet(QStringLiteral("QPushButton { background: #2196F3; color: white; font-weight: bold;"
                                          " border-radius: 8px; padding: 10px 24px; }"));
    connect(m_topUp, &QPushButton::clicked, this, &WalletScreen::openTopUp);
    creditColumn->addWidget(m_topUp, 0, Qt::AlignHCenter);
    column->addWidget(creditCard);

    m_history = new QWidget;
    m_historyLayout = new QVBoxLayout(m_history);
    m_historyLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch gives the history all the spare height, which holds the support line at the
    // bottom.
    column->addWidget(m_history, 1);

    m_support = wallet::makeSupportLine();
    column->addWidget(m_support, 0, Qt::AlignHCenter);
    setBody(body);
    // m_payments is still empty, so this draws the empty text until the payments arrive. The
    // labels and m_historyLayout must exist by now: QCoro tasks begin running as soon as they are
    // called, before the constructor returns.
    showPayments();

    // Both loads start at once; each redraws when its data arrives.
    velnor::spawn(fetchUserCredit(), QStringLiteral("Error fetching credit"));
    velnor::spawn(fetchAllPayments(), QStringLiteral("Error fetching payments"));
}

QString WalletScreen::wholePart(double credit)
{
    // Dropping the fraction without converting to an integer type, which a
    // huge value would overflow.
    double whole = std::trunc(credit);
    // std::trunc keeps the sign: -0.5 becomes -0.0, which equals 0 here and is replaced by a plain
    // 0. Other values pass unchanged, so 1499.99 prints as "1499" and -20.7 as "-20".
    if (whole == 0)
        whole = 0; // no "-0"
    return QString::number(whole, 'f', 0);
}

QString WalletScreen::creditText() const { return m_creditLabel->text(); }

QCoro::Task<> WalletScreen::fetchUserCredit()
{
    // The page may be closed while the load waits. The pointer then turns null, and after the wait
    // no member may be touched before it has been checked.
    QPointer<WalletScreen> self(this);
    const QString uid = m_uid;
    QString failure;
    double credit = 0;
    try {
        QCoro::Task<double> reading = m_service.fetchCredit(uid);
        credit = co_await std::move(reading);
    } catch (const std::exception&) {
        failure = velnor::currentExceptionText();
    }
    if (!self)
        co_return;
    // Set on failure too: it means that the load has ended, not that a credit was received.
    m_creditLoaded = true;
    if (!failure.isEmpty()) {
        // The credit stays shown as 0, as before; the user learns why.
        wallet::reportFailure(this, QStringLiteral("Error fetching credit"), QStringLiteral("تعذر تحميل الرصيد: "),
                              failure);
        co_return;
    }
    m_credit = std::trunc(credit);
    m_creditLabel->setText(wholePart(m_credit));
}

QCoro::Task<> WalletScreen::fetchAllPayments()
{
    QPointer<WalletScreen> self(this);
    const QString uid = m_uid;
    QString failure;
    QList<cloud::ValueMap> found;
    try {
        QCoro::Task<QList<cloud::ValueMap>> reading = m_service.fetchPayments(uid);
        found = co_await std::move(reading);
    } catch (const std::exception&) {
        failure = velnor::currentExceptionText();
    }
    // Same rule as in fetchUserCredit: a page that is gone ends the coroutine before any member is
    // used.
    if (!self)
        co_return;
    // Also set when the load failed, so an empty m_payments together with this flag does not prove
    // that the user has no payments.
    m_paymentsLoaded = true;
    if (!failure.isEmpty()) {
        wallet::reportFailure(this, QStringLiteral("Error fetching payments"),
                              QStringLiteral("تعذر تحميل المدفوعات: "), failure);
        co_return;
    }
    // The list is replaced as a whole and then redrawn, so a second call would not append
    // duplicates.
    m_payments = found;
    if (m_payments.isEmpty())
        velnor::logLine(QStringLiteral("No payments found."));
    showPayments();
}

void WalletScreen::showPayments()
{
    // takeAt hands the item over to the caller, and deleting a layout item does not delete its
    // widget, so both are released here. The widget goes through deleteLater, which waits for the
    // event loop in case one of its events is still being handled.
    while (QLayoutItem* item = m_historyLayout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    // These pointers refer to the widgets just scheduled for deletion. They are reset before the
    // early return below, so cardLines and emptyText never read from an old drawing.
    m_cards.clear();
    m_empty = nullptr;
    if (m_payments.isEmpty()) {
        m_empty = walletLabel(QStringLiteral("لا توجد مدفوعات"));
        m_empty->setAlignment(Qt::AlignCenter);
        m_historyLayout->addWidget(m_empty);
        return;
    }
    auto* list = new QWidget;
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(10);
    for (const cloud::ValueMap& payment : m_payments) {
        QWidget* card = buildPaymentCard(payment);
        m_cards << card;
        listColumn->addWidget(card);
    }
    // Takes up the spare height, so a short list keeps its cards at the top instead of spreading
    // them out.
    listColumn->addStretch(1);
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    // Lets the list follow the width of the view, which the wrapping of the card lines depends on.
    area->setWidgetResizable(true);
    area->setWidget(list);
    m_historyLayout->addWidget(area);
}

QString WalletScreen::statusLabel(const cloud::Value* status)
{
    // A missing status or one that is not text becomes an empty string, matches none of the known
    // words and ends as the "unknown" label. The comparison is exact, so "Accepted" is unknown as
    // well.
    const QString s = (status && status->isText()) ? status->asText() : QString();
    if (s == QLatin1String("accepted"))
        return QStringLiteral("تم قبوله");
    if (s == QLatin1String("refused"))
        return QStringLiteral("تم رفضه");
    if (s == QLatin1String("pending"))
        return QStringLiteral("قيد الانتظار");
    return QStringLiteral("غير معروف");
}

QColor WalletScreen::statusColour(const cloud::Value* status)
{
    // Tests the same three words as statusLabel. A new status has to be added to both, or a card
    // would show a known label on grey or a colour with the unknown label.
    const QString s = (status && status->isText()) ? status->asText() : QString();
    if (s == QLatin1String("accepted"))
        return QColor(0x4C, 0xAF, 0x50); // green
    if (s == QLatin1String("refused"))
        return QColor(0xF4, 0x43, 0x36); // red
    if (s == QLatin1String("pending"))
        return QColor(0xFF, 0x98, 0x00); // orange
    return QColor(0x9E, 0x9E, 0x9E);     // grey
}

QString WalletScreen::paymentDate(const cloud::Value* timestamp)
{
    // Anything but a timestamp gives an empty text, so the card keeps its date line with only the
    // caption.
    if (!timestamp || !timestamp->isTimestamp())
        return QString();
    // QDateTime::toString with a pattern writes in the C locale: Western
    // digits whatever the default or system locale.
    return QDateTime::fromMSecsSinceEpoch(timestamp->asTimestamp().toMillis())
        .toString(QStringLiteral("dd MM yyyy HH:mm"));
}

QWidget* WalletScreen::buildPaymentCard(const cloud::ValueMap& payment)
{
    const cloud::Value* status = payment.find(QStringLiteral("status"));
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("paymentCard"));
    // name() gives the colour as "#rrggbb", so an accepted payment fills %1 with "#4caf50". The
    // second rule reaches the labels inside the card and makes them white on every status colour.
    card->setStyleSheet(QStringLiteral("#paymentCard { background: %1; border-radius: 10px; }"
                                       " QLabel { color: white; }")
                            .arg(statusColour(status).name()));
    auto* lines = new QVBoxLayout(card);
    lines->setContentsMargins(16, 12, 16, 12);
    const QStringList texts = {
        QStringLiteral("DZD ") + shown(payment, "total_price") + QStringLiteral(" : المبلغ"),
        QStringLiteral("طريقة الدفع: ") + shown(payment, "payment_method"),
        QStringLiteral("تاريخ الدفع: ") + paymentDate(payment.find(QStringLiteral("timestamp"))),
        QStringLiteral("الحالة: ") + statusLabel(status),
    };
    for (int i = 0; i < texts.size(); ++i) {
        auto* line = walletLabel(texts[i]);
        // Absolute: an Arabic line would otherwise take "right" as its own
        // start and go to the left edge.
        line->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        line->setWordWrap(true);
        // Only the first line, the amount, is bold.
        if (i == 0) {
            QFont bold = line->font();
            bold.setBold(true);
            line->setFont(bold);
        }
        // The layout belongs to the card, so adding a label makes it a direct child of the card.
        // cardLines relies on that.
        lines->addWidget(line);
    }
    return card;
}

QList<QStringList> WalletScreen::cardLines() const
{
    QList<QStringList> out;
    for (QWidget* card : m_cards) {
        QStringList texts;
        // Direct children come in the order they were added, which gives amount, method, date and
        // status.
        for (QLabel* label : card->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            texts << label->text();
        out << texts;
    }
    return out;
}

QString WalletScreen::emptyText() const { return m_empty ? m_empty->text() : QString(); }

void WalletScreen::openTopUp()
{
    // Runs as a slot of the top-up button. Qt does not support exceptions leaving a slot, so a
    // failure is logged here and the wallet stays open.
    try {
        toolkit::withNavigator(this, [&](toolkit::Navigator& nav) { nav.push(new PaymentInformationPage); });
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error opening the payment page: ") + velnor::currentExceptionText());
    }
}
