/*
 * Builds a page with one address field and one button, and turns a click into a request to the
 * accounts service followed by a dialog. The field and a text controller mirror each other, and
 * the request reads the controller. The steps are coroutines that may outlive the page, so a step
 * that uses the page after a wait checks a QPointer first. Success ends with the page leaving the
 * navigator, failure with a dialog only. Headings, button and dialogs take their texts from one
 * table, while the field paints its outline, icon and label itself.
 */
#include "screens/forgot_password_screen.h"

#include "cloud/app.h"
#include "common/log.h"
#include "common/spawn.h"
#include "toolkit/dialogs.h"
#include "toolkit/navigator.h"
#include "toolkit/theme.h"

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Filled by position in textsFor, so a new or moved field means changing all three language sets
// in the same order.
struct ResetTexts {
    QString title, instruction, send, successTitle, successText, errorTitle, errorText, ok;
};

// Compares the whole code: "fr" gives French, but "fr_CA" matches neither test and gets the
// English set.
ResetTexts textsFor(const QString& language)
{
    if (language == QLatin1String("ar"))
        return {QStringLiteral("استرجاع كلمة السر"),
                QStringLiteral("أدخل عنوان بريدك الإلكتروني أدناه وسنرسل لك تعليمات لإعادة تعيين كلمة المرور الخاصة بك."),
                QStringLiteral("ارسال البريد الالكتروني"),
                QStringLiteral("تم إرسال البريد الإلكتروني"),
                QStringLiteral("يرجى التحقق من بريدك الإلكتروني واتباع التعليمات لإعادة تعيين كلمة المرور الخاصة بك."),
                QStringLiteral("خطأ"),
                QStringLiteral("حدث خطأ أثناء محاولة إرسال البريد الإلكتروني. يرجى التحقق من البريد الإلكتروني والمحاولة "
                               "مرة أخرى."),
                QStringLiteral("حسنا")};
    if (language == QLatin1String("fr"))
        return {QStringLiteral("Réinitialiser le mot de passe"),
                QStringLiteral("Entrez votre adresse e-mail ci-dessous et nous vous enverrons des instructions pour "
                               "réinitialiser votre mot de passe."),
                QStringLiteral("Envoyer l'e-mail de réinitialisation"),
                QStringLiteral("E-mail envoyé"),
                QStringLiteral("Veuillez vérifier votre e-mail et suivre les instructions pour réinitialiser votre mot "
                               "de passe."),
                QStringLiteral("Erreur"),
                QStringLiteral("Une erreur s'est produite lors de l'envoi de l'e-mail. Veuillez vérifier votre e-mail et "
                               "réessayer."),
                QStringLiteral("D'accord")};
    return {QStringLiteral("Reset Your Password"),
            QStringLiteral("Enter your email address below and we will send you instructions to reset your password."),
            QStringLiteral("Send Password Reset Email"),
            QStringLiteral("Email Sent"),
            QStringLiteral("Please check your email and follow the instructions to reset your password."),
            QStringLiteral("Error"),
            QStringLiteral("An error occurred while trying to send the email. Please check the email and try again."),
            QStringLiteral("OK")};
}

// An outlined text field with an envelope in front and a label that sits in
// the field while it is empty and unfocused, and floats onto the outline
// otherwise.
class OutlinedEmailField : public QLineEdit {
public:
    // The controller's text is copied in before the signals are connected, so the first fill is
    // not sent back to it.
    OutlinedEmailField(const QString& label, toolkit::TextEditingController* controller)
        : m_label(label)
    {
        setAccessibleName(label);
        setFrame(false);
        setFixedHeight(56);
        setInputMethodHints(toolkit::inputMethodHints(toolkit::TextInputType::EmailAddress));
        // The 44 pixels on the left keep the typed text clear of the envelope, which spans 14 to
        // 34. The 8 on top move the text down with the outline, which starts 7 pixels below the
        // widget's top.
        setTextMargins(44, 8, 12, 0);
        setText(controller->text());
        connect(this, &QLineEdit::textChanged, controller, &toolkit::TextEditingController::setText);
        // The comparison ends the round trip: typing updates the controller, whose signal returns
        // with the same text. Setting it again would move the cursor to the end while the user
        // edits in the middle.
        connect(controller, &toolkit::TextEditingController::textChanged, this, [this](const QString& text) {
            if (text != this->text())
                setText(text);
        });
        applyTheme();
        connect(&toolkit::ThemeManager::instance(), &toolkit::ThemeManager::changed, this, [this] { applyTheme(); });
    }

    QString label() const { return m_label; }

protected:
    // The base class draws the text and cursor first; outline, envelope and label are then painted
    // over them. The theme is read at each paint, so these parts need no stored colours.
    void paintEvent(QPaintEvent* event) override
    {
        QLineEdit::paintEvent(event);
        const toolkit::Theme& t = toolkit::theme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = hasFocus() ? t.primary : t.hint;
        // Text keeps the label up even without focus, otherwise it would be drawn across what was
        // typed.
        const bool floating = hasFocus() || !text().isEmpty();

        QFont small = font();
        small.setPixelSize(12);
        const int labelWidth = QFontMetrics(small).horizontalAdvance(m_label);
        // With the fixed height of 56 the box runs from 7 to 55. Its top edge lies at the middle
        // of the 14 pixel strip that holds the floating label, so the label sits centred on the
        // line.
        const QRectF box = QRectF(rect()).adjusted(1, 7, -1, -1);
        p.setPen(QPen(accent, hasFocus() ? 2 : 1));
        p.setBrush(Qt::NoBrush);
        // The saved state limits the clip to the outline; without the restore the floating label,
        // which lies inside the gap, would be cut away too.
        p.save();
        if (floating) {
            // A gap in the outline under the floating label.
            QPainterPath clip;
            clip.addRect(rect());
            QPainterPath gap;
            // Leaves 4 pixels free on both sides of the label. For a label 30 wide the gap runs
            // from 8 to 46 and the text from 12 to 42.
            gap.addRect(QRectF(8, 0, labelWidth + 8, 14));
            p.setClipPath(clip.subtracted(gap));
        }
        p.drawRoundedRect(box, 4, 4);
        p.restore();

        // The envelope.
        const QRectF envelope(14, box.center().y() - 8, 20, 15);
        p.setPen(QPen(t.bodyMedium, 1.6));
        p.drawRoundedRect(envelope, 2, 2);
        p.drawPolyline(QPolygonF({envelope.topLeft() + QPointF(1, 1), QPointF(envelope.center().x(), envelope.center().y() + 1),
                                  envelope.topRight() + QPointF(-1, 1)}));

        // The floating label is measured and drawn in the same small font, so the gap fits it; the
        // resting label uses the widget's own 16 pixel font.
        if (floating) {
            p.setFont(small);
            p.setPen(accent);
            p.drawText(QRectF(12, 0, labelWidth + 2, 14), Qt::AlignLeft | Qt::AlignVCenter, m_label);
        } else {
            p.setPen(t.hint);
            p.drawText(QRectF(44, box.top(), box.width() - 56, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       m_label);
        }
    }

    // Focus changes the outline's colour and width and the label's place, so the whole field is
    // repainted, not just the cursor.
    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QLineEdit::focusOutEvent(event);
        update();
    }

private:
    // The text colour is written into the style sheet as a fixed value, so this must run again
    // whenever the theme changes.
    void applyTheme()
    {
        const toolkit::Theme& t = toolkit::theme();
        QFont f = font();
        f.setPixelSize(16);
        setFont(f);
        setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; border: none; }")
                          .arg(t.bodyLarge.name()));
    }

    QString m_label;
};

} // namespace

// The controller is a child of the page and must exist before the field, which reads it at once.
// The language parameter is moved into m_language, so the body uses only the member.
ForgotPasswordScreen::ForgotPasswordScreen(QString language, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_language(std::move(language))
    , m_emailController(new toolkit::TextEditingController(this))
    , m_auth(cloud::auth())
{
    setObjectName(QStringLiteral("forgotPasswordScreen"));
    const bool arabic = m_language == QLatin1String("ar");
    setRightToLeft(arabic);
    const ResetTexts texts = textsFor(m_language);
    const toolkit::Theme& t = toolkit::theme();

    appBar()->setTitle(texts.title);
    appBar()->setCenterTitle(true);
    // As wide as the back arrow, so that the title sits in the middle of the bar.
    auto* balance = new QWidget;
    balance->setFixedSize(40, 40);
    appBar()->addAction(balance);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 0, 24, 0);
    column->setSpacing(0);
    // This stretch and the equal one after the button share the spare height, which centres the
    // column vertically.
    column->addStretch(1);

    auto* heading = new QLabel(texts.title);
    heading->setObjectName(QStringLiteral("resetHeading"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    QFont headingFont = heading->font();
    headingFont.setPixelSize(24);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(t.bodyLarge.name()));
    column->addWidget(heading);
    column->addSpacing(16);

    auto* instruction = new QLabel(texts.instruction);
    instruction->setObjectName(QStringLiteral("resetInstruction"));
    instruction->setAlignment(Qt::AlignCenter);
    instruction->setWordWrap(true);
    QFont instructionFont = instruction->font();
    instructionFont.setPixelSize(16);
    instruction->setFont(instructionFont);
    instruction->setStyleSheet(QStringLiteral("color: %1;").arg(t.bodyMedium.name()));
    column->addWidget(instruction);
    column->addSpacing(24);

    // The field is the same in every language: an address runs left to right.
    m_email = new OutlinedEmailField(QStringLiteral("Email"), m_emailController);
    m_email->setObjectName(QStringLiteral("resetEmailField"));
    m_email->setLayoutDirection(Qt::LeftToRight);
    column->addWidget(m_email);
    column->addSpacing(24);

    m_sendButton = new QPushButton(texts.send);
    m_sendButton->setObjectName(QStringLiteral("sendResetButton"));
    m_sendButton->setCursor(Qt::PointingHandCursor);
    m_sendButton->setFixedHeight(48);
    m_sendButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                               " border-radius: 4px; font-size: 16px; padding: 0 16px; }")
                                    .arg(t.primary.name()));
    column->addWidget(m_sendButton);
    column->addStretch(1);
    setBody(body);

    // Clicks are not held back while a request runs: each starts its own coroutine, so several
    // dialogs can be open together.
    connect(m_sendButton, &QPushButton::clicked, this, [this] { velnor::spawn(_sendPasswordResetEmail()); });
}

// Works on local copies during the wait and touches the page again only after checking that it
// still exists.
QCoro::Task<> ForgotPasswordScreen::_sendPasswordResetEmail()
{
    QPointer<ForgotPasswordScreen> self(this);
    // Own share of the service, so that it stays alive during the request even if the page and its
    // m_auth are gone.
    const std::shared_ptr<cloud::Auth> auth = m_auth;
    const QString email = m_emailController->text();
    // Carries the result out of the try block, because C++ allows no co_await inside a catch
    // handler and the error dialog has to be awaited.
    bool sent = false;
    try {
        co_await auth->sendPasswordResetEmail(email);
        sent = true;
    } catch (const velnor::Error& e) {
        // The failure's own text goes to the log only; the user gets the general wording from the
        // table.
        velnor::logLine(QStringLiteral("Error sending the password reset e-mail: ") + e.text());
    }
    if (!self)
        co_return;
    if (sent)
        co_await _showSuccessDialog();
    else
        co_await _showErrorDialog();
}

// Waits until the dialog is closed, then removes the page, which may have been destroyed in the
// meantime.
QCoro::Task<> ForgotPasswordScreen::_showSuccessDialog()
{
    QPointer<ForgotPasswordScreen> self(this);
    const ResetTexts texts = textsFor(m_language);
    co_await toolkit::showMessageDialog(this, texts.successTitle, texts.successText, texts.ok,
                                        m_language == QLatin1String("ar"));
    if (!self)
        co_return;
    // Back to the login page, unless another dialog of this page is still open above it.
    toolkit::Navigator* nav = toolkit::Navigator::of(this);
    // After two successful clicks, closing the upper dialog leaves the other one on top, so
    // nothing is popped; closing the last one finds the page on top and pops it. Nothing may use
    // the page after the pop.
    if (nav && nav->top() == this)
        nav->pop();
}

// Needs no QPointer, as neither this method nor its caller touches the page once the dialog is
// closed.
QCoro::Task<> ForgotPasswordScreen::_showErrorDialog()
{
    const ResetTexts texts = textsFor(m_language);
    co_await toolkit::showMessageDialog(this, texts.errorTitle, texts.errorText, texts.ok,
                                        m_language == QLatin1String("ar"));
}
