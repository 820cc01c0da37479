/*
 * Runs the page as one of two bodies: an upload view, put up by the constructor at once, and a
 * history view, put in its place when checkUploadStatus finds both photo addresses. A button press
 * goes through pickAndUpload to uploadPhoto, which sets a busy flag for that kind, has
 * refreshButtons show it and keeps the address it gets back. The coroutines hold a QPointer to the
 * page and test it before they use members after a wait, since the page may be closed meanwhile.
 */
#include "screens/payout/payout_page.h"

#include "cloud/app.h"
#include "cloud/core/text_format.h"
#include "common/log.h"
#include "common/spawn.h"
#include "screens/wallet/wallet_widgets.h"
#include "services/payout_service.h"
#include "services/user_service.h"
#include "toolkit/image_picker.h"
#include "toolkit/navigator.h"
#include "toolkit/with_navigator.h"
#include "toolkit/progress_indicator.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The two kinds of photo. They are also handed to payout_service::uploadPhoto as they stand, so
// they are more than labels inside this page.
const QString kId = QStringLiteral("id");
const QString kBank = QStringLiteral("bankIdentity");

QLabel* payoutLabel(const QString& text, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A missing field and one that is not text both give an empty string, which checkUploadStatus
// takes as "no photo on file".
QString storedAddress(const cloud::ValueMap& user, const QString& key)
{
    const cloud::Value* v = user.find(key);
    return (v && v->isText()) ? v->asText() : QString();
}

// The spinner comes back through the reference, because the page must keep it beside the button
// for refreshButtons to show and hide.
QPushButton* uploadButton(const QString& text, toolkit::CircularProgressIndicator*& spinner)
{
    auto* button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
    button->setStyleSheet(QStringLiteral("QPushButton { background: #2196F3; color: white; font-weight: bold;"
                                         " border-radius: 8px; padding: 8px 24px; }"));
    // The layout sits inside the button, so the spinner becomes the button's child, is drawn over
    // its middle and is deleted with it.
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(0, 0, 0, 0);
    spinner = new toolkit::CircularProgressIndicator(nullptr, 20);
    spinner->setColor(Qt::white);
    spinner->hide();
    row->addWidget(spinner, 0, Qt::AlignCenter);
    return button;
}

} // namespace

PayoutPage::PayoutPage(QString uid, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_uid(std::move(uid))
{
    setObjectName(QStringLiteral("PayoutPage"));
    setTitle(QStringLiteral("Payout"));
    setBody(buildUploadView());
    // The upload view is already up while this read runs, so a slow or failed read still leaves a
    // usable page.
    velnor::spawn(checkUploadStatus(), QStringLiteral("Error checking payout photos"));
}

QWidget* PayoutPage::buildUploadView()
{
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addStretch(1);
    auto* text = payoutLabel(
        QStringLiteral("يجب تأكيد هويتك عن طريق رفع صورة لبطاقة التعريف الوطنية و صك بريدي مشطوب"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    QFont bold = text->font();
    bold.setBold(true);
    text->setFont(bold);
    column->addWidget(text);
    // The leading :: is needed: inside the class the plain name finds the member
    // uploadButton(kind), which hides the helper above.
    m_bankButton = ::uploadButton(QStringLiteral("رفع صورة الصك البريدي"), m_bankSpinner);
    m_bankButton->setObjectName(QStringLiteral("uploadBankIdentity"));
    // refreshButtons blanks the button's text during an upload and takes it back from this
    // property; without it the label would be lost.
    m_bankButton->setProperty("label", m_bankButton->text());
    connect(m_bankButton, &QPushButton::clicked, this, [this] {
        if (!m_uploadingBank)
            velnor::spawn(pickAndUpload(kBank), QStringLiteral("Error uploading payout photo"));
    });
    column->addWidget(m_bankButton, 0, Qt::AlignHCenter);
    m_idButton = ::uploadButton(QStringLiteral("رفع صورة لبطاقة التعريف الوطنية"), m_idSpinner);
    m_idButton->setObjectName(QStringLiteral("uploadId"));
    m_idButton->setProperty("label", m_idButton->text());
    connect(m_idButton, &QPushButton::clicked, this, [this] {
        if (!m_uploadingId)
            velnor::spawn(pickAndUpload(kId), QStringLiteral("Error uploading payout photo"));
    });
    column->addWidget(m_idButton, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return view;
}

// Builds the widgets first and starts the listener last, because showHistory uses the table, the
// stack and the empty label as soon as a snapshot comes.
QWidget* PayoutPage::buildHistoryView()
{
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* note = payoutLabel(QStringLiteral("ارسال الاموال يتم تلقائيا في نهاية كل شهر"));
    note->setAlignment(Qt::AlignCenter);
    QFont bold = note->font();
    bold.setBold(true);
    note->setFont(bold);
    column->addWidget(note);

    // A stacked widget shows the first page added to it, so the progress indicator stays up until
    // showHistory picks the table or the empty text.
    m_historyStack = new QStackedWidget;
    m_historyStack->addWidget(toolkit::makeCentredProgressIndicator());
    // Column 0 is the amount and column 1 the day; showHistory and rows() rely on this order.
    m_table = new QTableWidget(0, 2);
    m_table->setObjectName(QStringLiteral("payouts"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("المبلغ"), QStringLiteral("اليوم")});
    m_table->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { font-weight: bold; background: rgba(33, 150, 243, 40); padding: 6px; }"));
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_historyStack->addWidget(m_table);
    m_empty = payoutLabel(QStringLiteral("لا توجد دفعات حاليا"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: grey;"));
    m_historyStack->addWidget(m_empty);
    column->addWidget(m_historyStack, 1);

    // The history follows the store: payouts recorded later appear at once.
    QPointer<PayoutPage> self(this);
    const cloud::Query query = payout_service::payoutsOf(m_uid);
    m_payouts = query.snapshots(
        this,
        [self](const cloud::QuerySnapshot& snapshot) {
            if (self)
                self->showHistory(snapshot);
        },
        [self](const cloud::Error& e) {
            if (self)
                wallet::reportFailure(self, QStringLiteral("Error fetching payouts"),
                                      QStringLiteral("تعذر تحميل الدفعات: "), e.text());
        });
    return view;
}

// Integers and reals take separate branches so that a whole number stored as an integer gets no
// decimal part. NaN and the infinities count as numbers but give an empty text.
QString PayoutPage::amountText(const cloud::Value* amount)
{
    if (!amount || !amount->isNumber())
        return QString();
    if (amount->isInteger())
        return QString::number(amount->asInt()) + QStringLiteral(" DZD");
    if (!std::isfinite(amount->asDouble()))
        return QString();
    return cloud::formatReal(amount->asDouble()) + QStringLiteral(" DZD");
}

// The moment is turned into this machine's local time before the day is read off: 23:30 UTC on 4
// January shows as 5 January where the clock is one hour ahead.
QString PayoutPage::dayText(const cloud::Value* date)
{
    if (!date || !date->isTimestamp())
        return QString();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(date->asTimestamp().toMillis());
    // The common locale data of "ar": Arabic-Indic digits and the months
    // يناير to ديسمبر (the Algerian variant would give other names and digits).
    return QLocale(QStringLiteral("ar")).toString(local, QStringLiteral("dd MMMM yyyy"));
}

// Rebuilds the table from the full snapshot each time instead of applying changes, so rows keep
// the snapshot's order and payouts that have gone disappear.
void PayoutPage::showHistory(const cloud::QuerySnapshot& snapshot)
{
    m_historyLoaded = true;
    m_table->setRowCount(0);
    if (snapshot.isEmpty()) {
        m_historyStack->setCurrentWidget(m_empty);
        return;
    }
    // The rows must exist before setItem is called, since a table widget ignores items for a row
    // outside its range.
    m_table->setRowCount(int(snapshot.size()));
    int row = 0;
    for (const cloud::DocumentSnapshot& doc : snapshot.docs()) {
        const cloud::ValueMap& d = doc.data();
        // Both cells get an item even when the field is missing or of the wrong type; the cell is
        // then blank, and rows() can read it without a null test.
        m_table->setItem(row, 0, new QTableWidgetItem(amountText(d.find(QStringLiteral("amount")))));
        m_table->setItem(row, 1, new QTableWidgetItem(dayText(d.find(QStringLiteral("date")))));
        ++row;
    }
    m_historyStack->setCurrentWidget(m_table);
}

// Gives an empty list while the upload view, the progress indicator or the empty text is showing.
// The table and the stack are created together, so testing m_table covers both.
QList<QStringList> PayoutPage::rows() const
{
    QList<QStringList> out;
    if (!m_table || m_historyStack->currentWidget() != m_table)
        return out;
    for (int r = 0; r < m_table->rowCount(); ++r)
        out << QStringList{m_table->item(r, 0)->text(), m_table->item(r, 1)->text()};
    return out;
}

QString PayoutPage::emptyText() const
{
    return (m_historyStack && m_historyStack->currentWidget() == m_empty) ? m_empty->text() : QString();
}

// Any kind other than "id" counts as the bank photo, here and in the other choices by kind.
bool PayoutPage::isUploading(const QString& kind) const { return kind == kId ? m_uploadingId : m_uploadingBank; }

QPushButton* PayoutPage::uploadButton(const QString& kind) const { return kind == kId ? m_idButton : m_bankButton; }

// Brings both buttons in line with the two flags, so it has to be called after each change of a
// flag. While a photo uploads, its button shows the spinner and no text.
void PayoutPage::refreshButtons()
{
    // checkUploadStatus clears both button pointers together, so testing one is enough. An upload
    // that ends after the switch to the history finds null here and leaves the old buttons alone.
    if (!m_idButton)
        return;
    const struct {
        QPushButton* button;
        toolkit::CircularProgressIndicator* spinner;
        bool uploading;
    } buttons[] = {{m_idButton, m_idSpinner, m_uploadingId}, {m_bankButton, m_bankSpinner, m_uploadingBank}};
    for (const auto& b : buttons) {
        b.button->setText(b.uploading ? QString() : b.button->property("label").toString());
        b.spinner->setVisible(b.uploading);
    }
}

// A failed read is logged and leaves `user` empty, so both addresses come out empty and the page
// is marked as checked but not uploaded.
QCoro::Task<> PayoutPage::checkUploadStatus()
{
    QPointer<PayoutPage> self(this);
    const QString uid = m_uid;
    cloud::ValueMap user;
    try {
        const cloud::DocumentSnapshot snap = co_await user_service::user(uid).get();
        user = snap.data();
    } catch (const std::exception&) {
        // The upload view stays.
        velnor::logLine(QStringLiteral("Error checking payout photos: ") + velnor::currentExceptionText());
    }
    // No member is used between the wait and this test, because the page may have been destroyed
    // while the document was read.
    if (!self)
        co_return;
    m_statusChecked = true;
    m_idPhotoUrl = storedAddress(user, QStringLiteral("idPhotoUrl"));
    m_bankIdentityPhotoUrl = storedAddress(user, QStringLiteral("bankIdentityPhotoUrl"));
    m_uploaded = !m_idPhotoUrl.isEmpty() && !m_bankIdentityPhotoUrl.isEmpty();
    if (m_uploaded) {
        // These buttons belong to the body that is about to be replaced, so the pointers are
        // dropped before setBody.
        m_idButton = m_bankButton = nullptr;
        setBody(buildHistoryView());
    }
}

// No path means that nothing was picked, and the page stays as it was.
QCoro::Task<> PayoutPage::pickAndUpload(QString kind)
{
    QPointer<PayoutPage> self(this);
    QCoro::Task<std::optional<QString>> picking = toolkit::imagePicker().pickImageFile(window());
    const std::optional<QString> path = co_await std::move(picking);
    // The flag is tested again because it is set only in uploadPhoto: two pickers opened for one
    // kind both pass the test in the click handler, and the second to return while the first
    // uploads stops here.
    if (!self || !path || isUploading(kind))
        co_return;
    co_await uploadPhoto(kind, *path);
}

// `kind` and `path` are taken by value, as a coroutine's reference parameters could dangle after
// the first wait.
QCoro::Task<> PayoutPage::uploadPhoto(QString kind, QString path)
{
    QPointer<PayoutPage> self(this);
    const QString uid = m_uid;
    (kind == kId ? m_uploadingId : m_uploadingBank) = true;
    refreshButtons();

    const QString key = kind == kId ? QStringLiteral("idPhotoUrl") : QStringLiteral("bankIdentityPhotoUrl");
    QString address;
    QString failure;
    try {
        address = co_await payout_service::uploadPhoto(uid, kind, key, path);
    } catch (const std::exception&) {
        // The text is taken while the exception is being handled; reporting waits until the page
        // is known to exist and its button is released.
        failure = velnor::currentExceptionText();
    }
    // A closed page does not undo the upload; only the update of this page is skipped.
    if (!self)
        co_return;
    (kind == kId ? m_uploadingId : m_uploadingBank) = false;
    refreshButtons();
    if (!failure.isEmpty()) {
        wallet::reportFailure(this, QStringLiteral("Error uploading payout photo"),
                              QStringLiteral("تعذر رفع الصورة: "), failure);
        co_return;
    }
    // Only an address that users/<uid> holds is kept.
    (kind == kId ? m_idPhotoUrl : m_bankIdentityPhotoUrl) = address;
    // The other address may come from this visit or from checkUploadStatus. With the id photo
    // stored and the bank address still empty, nothing is pushed; once the bank photo follows, the
    // new page reads users/<uid> afresh, finds both and opens on the history.
    if (!m_idPhotoUrl.isEmpty() && !m_bankIdentityPhotoUrl.isEmpty())
        toolkit::withNavigator(this, [&uid](toolkit::Navigator& nav) { nav.push(new PayoutPage(uid)); });
}
