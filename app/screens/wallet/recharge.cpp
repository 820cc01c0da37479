/*
 * Collects a wallet top-up request and files it. The page's constructor runs the build functions,
 * which create the inputs and store them in members that validate(), showReceipt() and
 * refreshSubmit() work on later. A click on submit goes to _handleSubmit(), which blocks further
 * submissions and awaits uploadPaymentInfo(); that one files the request through WalletService and
 * reports trouble by throwing. On success the form is replaced by SuccessPage, on failure it stays
 * filled in.
 */
#include "screens/wallet/recharge.h"

#include "cloud/app.h"
#include "common/log.h"
#include "common/spawn.h"
#include "screens/wallet/wallet_widgets.h"
#include "services/wallet_service.h"
#include "toolkit/navigator.h"
#include "toolkit/with_navigator.h"
#include "toolkit/progress_indicator.h"
#include "utils/utils.h"
#include "widgets/form_pages.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel* rechargeLabel(const QString& text, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Looks the key up in the wallet group: paymentReceiverRip is read as wallet/paymentReceiverRip.
// With no default app the value is empty, and the card then shows the caption alone.
QString receiverValue(const char* key)
{
    return cloud::hasDefaultApp() ? cloud::settings().value(QStringLiteral("wallet/") + QLatin1String(key)) : QString();
}

const QString kFillEverything = QStringLiteral("يرجى ملء جميع الحقول وتحديد صورة");

} // namespace

PaymentInformationPage::PaymentInformationPage(QWidget* parent)
    : toolkit::Scaffold(parent)
{
    setObjectName(QStringLiteral("PaymentInformationPage"));
    setTitle(QStringLiteral("معلومات الدفع"));
    setRightToLeft(true);

    auto* content = new QWidget;
    content->setLayoutDirection(Qt::RightToLeft);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addWidget(buildSectionTitle(QStringLiteral("معلومات الدفع")));
    column->addWidget(buildPaymentReceiverInfo());
    column->addWidget(buildSectionTitle(QStringLiteral("اختر الطريقة التي دفعت بها")));
    column->addWidget(buildDropdown());
    column->addWidget(buildSectionTitle(QStringLiteral("معلومات الزبون")));
    // The widgets appear in the order of these calls. Each field builder fills the members passed
    // to it, so a field must not be used before its line has run.
    column->addWidget(buildTextFormField(m_fullName, m_fullNameMessage));
    column->addWidget(buildTextFormField3(m_phone, m_phoneMessage, QStringLiteral("رقم الهاتف")));
    column->addWidget(buildTextFormField3(m_amount, m_amountMessage, QStringLiteral("المبلغ")));
    column->addWidget(buildImageUploadSection());
    column->addWidget(buildTextFormField2(m_notes));
    column->addWidget(buildSubmitButton());
    column->addStretch(1);

    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    setBody(area);
}

QWidget* PaymentInformationPage::buildSectionTitle(const QString& text)
{
    auto* title = rechargeLabel(text);
    title->setAlignment(Qt::AlignCenter);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    return title;
}

QWidget* PaymentInformationPage::buildPaymentReceiverInfo()
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("receiverCard"));
    card->setStyleSheet(QStringLiteral("#receiverCard { background: palette(base); border-radius: 10px; }"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->addWidget(buildReceiverInfoSection(QStringLiteral("عبر حوالة بريدية")));
    column->addWidget(buildReceiverInfoDetails({
        QStringLiteral("الاسم الكامل : ") + receiverValue("paymentReceiverName"),
        QStringLiteral("CCP : ") + receiverValue("paymentReceiverCcp"),
        QStringLiteral("Clé : ") + receiverValue("paymentReceiverKey"),
        QStringLiteral("الولاية : ") + receiverValue("paymentReceiverProvince"),
    }));
    column->addWidget(buildReceiverInfoSection(QStringLiteral("عبر بريدي موب")));
    column->addWidget(buildReceiverInfoDetails({QStringLiteral("RIP : ") + receiverValue("paymentReceiverRip")}));
    column->addWidget(wallet::makeSupportLine(), 0, Qt::AlignHCenter);
    return card;
}

QWidget* PaymentInformationPage::buildReceiverInfoSection(const QString& title)
{
    auto* heading = rechargeLabel(title);
    QFont font = heading->font();
    font.setUnderline(true);
    font.setBold(true);
    heading->setFont(font);
    return heading;
}

QWidget* PaymentInformationPage::buildReceiverInfoDetails(const QStringList& lines)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(8, 0, 8, 4);
    column->setSpacing(2);
    for (const QString& text : lines) {
        auto* line = rechargeLabel(text);
        // Lines that begin in Latin letters stay at the right edge too.
        line->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The builder runs twice and both calls append here, four lines and then one, so
        // receiverLines() gives five in the order shown.
        m_receiverLines << line;
        column->addWidget(line);
    }
    return box;
}

QWidget* PaymentInformationPage::buildDropdown()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* label = rechargeLabel(QStringLiteral("Payment Method"));
    // Qt mirrors a plain AlignRight to the left edge in a right-to-left layout; AlignAbsolute
    // turns that off, so the caption stays on the right.
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    column->addWidget(label);
    m_method = new QComboBox;
    m_method->setObjectName(QStringLiteral("paymentMethod"));
    // The text shown is also what is filed, because uploadPaymentInfo() sends currentText(). One
    // entry is selected from the start, so validate() needs no check for the method.
    m_method->addItems({topup::methodMobile(), topup::methodPostalOrder()});
    m_method->setCurrentIndex(0);
    column->addWidget(m_method);
    return box;
}

// Puts a hidden red line under the field and returns its label through message. It stays hidden
// until validate() finds the field empty, so the form opens without complaints.
QWidget* PaymentInformationPage::fieldWithMessage(QLineEdit* field, QLabel*& message)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(field);
    message = rechargeLabel(QString());
    message->setStyleSheet(QStringLiteral("color: #E53935;"));
    message->hide();
    column->addWidget(message);
    return box;
}

QWidget* PaymentInformationPage::buildTextFormField(QLineEdit*& field, QLabel*& message)
{
    field = new QLineEdit;
    field->setObjectName(QStringLiteral("fullName"));
    field->setPlaceholderText(QStringLiteral("الاسم الكامل"));
    return fieldWithMessage(field, message);
}

// Serves both the phone number and the amount. The input hint only suggests a keypad; the
// validator is what refuses other keys, so a plus sign or a decimal point cannot be typed. It
// accepts an empty field, which validate() catches on submit. The field is the validator's parent
// and deletes it.
QWidget* PaymentInformationPage::buildTextFormField3(QLineEdit*& field, QLabel*& message, const QString& label)
{
    field = new QLineEdit;
    field->setPlaceholderText(label);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    // ASCII digits only: other digit forms would read as 0 in the ledger.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    return fieldWithMessage(field, message);
}

QWidget* PaymentInformationPage::buildImageUploadSection()
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("receiptCard"));
    card->setStyleSheet(QStringLiteral("#receiptCard { background: palette(base); border-radius: 10px; }"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    auto* hint = rechargeLabel(
        QStringLiteral("يجب إرسال لقطة شاشة لعملية الدفع عبر بريدي موب أو صورة للوصل الخاص بالحوالة البريدية"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);
    m_receiptBox = new QPushButton;
    m_receiptBox->setObjectName(QStringLiteral("receiptBox"));
    m_receiptBox->setFixedSize(150, 150);
    // The 144 pixels match the size showReceipt() scales to and leave 3 pixels on each side of the
    // 150 pixel box.
    m_receiptBox->setIconSize(QSize(144, 144));
    m_receiptBox->setCursor(Qt::PointingHandCursor);
    m_receiptBox->setStyleSheet(QStringLiteral("QPushButton { background: #EEEEEE; border: 1px solid #9E9E9E;"
                                               " border-radius: 10px; color: #616161; font-size: 40px; }"));
    connect(m_receiptBox, &QPushButton::clicked, this,
            [this] { velnor::spawn(_pickImage(), QStringLiteral("Error picking image")); });
    showReceipt();
    column->addWidget(m_receiptBox, 0, Qt::AlignHCenter);
    return card;
}

QWidget* PaymentInformationPage::buildTextFormField2(QLineEdit*& field)
{
    field = new QLineEdit;
    field->setObjectName(QStringLiteral("notes"));
    field->setPlaceholderText(QStringLiteral("ملاحظات"));
    return field;
}

QWidget* PaymentInformationPage::buildSubmitButton()
{
    m_submit = new QPushButton(QStringLiteral("ارسال المعلومات"));
    m_submit->setMinimumHeight(44);
    m_submit->setStyleSheet(QStringLiteral("QPushButton { background: #2196F3; color: white; font-weight: bold;"
                                           " border-radius: 8px; padding: 8px 24px; }"));
    connect(m_submit, &QPushButton::clicked, this, [this] {
        // The flag is false from an accepted submission until its filing ends, so a click in
        // between starts nothing.
        if (m_buttonEnabled)
            velnor::spawn(_handleSubmit(), QStringLiteral("Error sending payment information"));
    });
    return submitRow(m_submit, m_spinner);
}

// Shows one of three states: the picture, a tick or a plus sign. A portrait shot of 1080 by 2160
// pixels is scaled to 72 by 144. Picked bytes that Qt cannot decode give the tick and still count
// as a receipt when submitting. Each branch clears what the other one sets, so text and icon do
// not show together.
void PaymentInformationPage::showReceipt()
{
    QPixmap picture;
    if (m_picked && picture.loadFromData(m_receipt)) {
        m_receiptBox->setText(QString());
        m_receiptBox->setIcon(QIcon(picture.scaled(144, 144, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    } else {
        m_receiptBox->setIcon(QIcon());
        // An add-a-photo mark while no picture is picked (or it cannot be drawn).
        m_receiptBox->setText(m_picked ? QStringLiteral("✓") : QStringLiteral("+"));
    }
}

// Swaps the button and the spinner, so it must be called after each change of m_submitting.
void PaymentInformationPage::refreshSubmit()
{
    m_submit->setVisible(!m_submitting);
    m_spinner->setVisible(m_submitting);
}

// Goes through all three fields without stopping at the first empty one, so every missing entry is
// marked at once. A filled field has its message cleared and hidden, which removes marks from an
// earlier try. The picture is not looked at; both callers test m_picked themselves.
bool PaymentInformationPage::validate()
{
    const struct {
        QLineEdit* field;
        QLabel* message;
        QString text;
    } required[] = {
        {m_fullName, m_fullNameMessage, QStringLiteral("يرجى إدخال الاسم الكامل")},
        {m_phone, m_phoneMessage, QStringLiteral("يرجى إدخال رقم الهاتف")},
        {m_amount, m_amountMessage, QStringLiteral("يرجى إدخال المبلغ الذي أرسلته")},
    };
    bool ok = true;
    for (const auto& r : required) {
        const bool empty = r.field->text().isEmpty();
        r.message->setText(empty ? r.text : QString());
        r.message->setVisible(empty);
        ok = ok && !empty;
    }
    return ok;
}

// An empty string means that the field passed the last validate(), or that none has run yet. The
// order is name, phone, amount.
QStringList PaymentInformationPage::fieldMessages() const
{
    return {m_fullNameMessage->text(), m_phoneMessage->text(), m_amountMessage->text()};
}

QStringList PaymentInformationPage::receiverLines() const
{
    QStringList out;
    for (QLabel* line : m_receiverLines)
        out << line->text();
    return out;
}

// A picking that gives no value leaves the earlier picture and m_picked untouched. The page may be
// deleted while the picker is open, so self is tested before members are written.
QCoro::Task<> PaymentInformationPage::_pickImage()
{
    QPointer<PaymentInformationPage> self(this);
    QCoro::Task<std::optional<QByteArray>> picking = pickImage();
    const std::optional<QByteArray> picked = co_await std::move(picking);
    if (!self || !picked)
        co_return;
    m_receipt = *picked;
    m_picked = true;
    showReceipt();
}

QCoro::Task<> PaymentInformationPage::_handleSubmit()
{
    QPointer<PaymentInformationPage> self(this);
    if (m_submitting)
        co_return;
    const bool valid = validate();
    if (!valid || !m_picked) {
        showSnackBar(this, kFillEverything);
        co_return;
    }
    // Set before the first wait, so that a second call during the upload returns at the top. Both
    // flags are reset on success and on failure alike.
    m_submitting = true;
    m_buttonEnabled = false;
    refreshSubmit();

    // Doubles as the outcome: empty after the wait means the request was filed.
    QString failure;
    try {
        co_await uploadPaymentInfo();
    } catch (const std::exception&) {
        failure = velnor::currentExceptionText();
    }
    if (!self)
        co_return;
    m_submitting = false;
    m_buttonEnabled = true;
    refreshSubmit();
    if (!failure.isEmpty()) {
        // What was typed and picked stays, so that the user can try again.
        wallet::reportFailure(this, QStringLiteral("Error sending payment information"),
                              QStringLiteral("تعذر ارسال الطلب: "), failure);
        co_return;
    }
    // Replacing the form, instead of pushing over it, keeps a step back from returning to a
    // request already sent.
    toolkit::withNavigator(this, [](toolkit::Navigator& nav) { nav.pushReplacement(new SuccessPage); });
}

// Checks the form again by itself, so a direct call cannot file an incomplete request, and throws
// a coded error when something is missing or nobody is signed in. _handleSubmit() turns that into
// a message.
QCoro::Task<> PaymentInformationPage::uploadPaymentInfo()
{
    QPointer<PaymentInformationPage> self(this);
    if (!validate() || !m_picked)
        throw cloud::Error(QStringLiteral("invalid-argument"), kFillEverything);
    const auto user = cloud::auth()->currentUser();
    if (!user)
        throw cloud::Error(QStringLiteral("auth/no-current-user"), QStringLiteral("Nobody is signed in."));
    // The fields are copied before the wait, so edits made during the upload do not change what is
    // filed. The request lives in the coroutine's frame until the filing has ended.
    topup::TopUpRequest request;
    request.fullName = m_fullName->text();
    request.phone = m_phone->text();
    request.amount = m_amount->text();
    request.method = m_method->currentText();
    request.notes = m_notes->text();
    request.receipt = m_receipt;
    QCoro::Task<topup::Filed> filing = WalletService().fileTopUp(user->uid, request);
    const topup::Filed filed = co_await std::move(filing);
    // The filing has succeeded even if the page is gone; only the URL is then dropped.
    if (self)
        m_receiptUrl = filed.receiptUrl;
}

SuccessPage::SuccessPage(QWidget* parent)
    : toolkit::Scaffold(parent)
{
    setObjectName(QStringLiteral("SuccessPage"));
    setTitle(QStringLiteral("تم ارسال طلب الشحن"));
    setRightToLeft(true);
    auto* heading = rechargeLabel(QStringLiteral("تم ارسال طلب الشحن بنجاح"));
    heading->setAlignment(Qt::AlignCenter);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.5);
    heading->setFont(bold);
    auto* text = rechargeLabel(QStringLiteral("سيراجع فريقنا طلبك و سيتم الشحن في اقل من 24 ساعة"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    QWidget* body = confirmationBody(100, heading, text, QStringLiteral("العودة للصفحة الرئيسية"), m_home);
    connect(m_home, &QPushButton::clicked, this, [this] {
        toolkit::Navigator* nav = toolkit::Navigator::of(this);
        // Index 0 is the bottom route: with this page at index 2, the pages at 2 and 1 are popped
        // and 0 stays.
        nav->popUntil([nav](QWidget* route) { return nav->routeIndexOf(route) == 0; });
    });
    setBody(body);
}
