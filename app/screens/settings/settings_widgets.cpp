/*
 * Paints the rows of the settings list, keeps a captioned text field in step with its controller,
 * and ends a change made from a page. A row measures itself and draws itself from the same pixel
 * constants, so the two must agree. The field and the button bake theme colours into style sheet
 * text, so both build that text again whenever the theme manager reports a change. A change ends
 * in one place, which decides between logging, a message and closing the page.
 */
#include "screens/settings/settings_widgets.h"

#include "common/log.h"
#include "toolkit/navigator.h"
#include "toolkit/text_input.h"
#include "toolkit/theme.h"
#include "utils/utils.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace settings {

namespace {
// Pixel sizes shared by sizeHint() and paintEvent(); changing the layout in one of them means
// changing the other too.
constexpr int kRowHeight = 56;
constexpr int kIconSize = 24;
constexpr int kPadding = 16;
} // namespace

SettingItem::SettingItem(const QIcon& icon, const QString& text, const QColor& colour, QWidget* parent)
    : QAbstractButton(parent)
    , m_colour(colour)
{
    setIcon(icon);
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont f = font();
    f.setPixelSize(16);
    setFont(f);
}

QSize SettingItem::sizeHint() const
{
    // Three paddings: before the icon, between icon and text, and after the text. A text 100
    // pixels wide gives 48 + 24 + 100 = 172 by 56.
    return {kPadding * 3 + kIconSize + fontMetrics().horizontalAdvance(text()), kRowHeight};
}

void SettingItem::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Hover and press are read while painting; WA_Hover, set in the constructor, makes Qt repaint
    // the row when the pointer enters or leaves. A press gives the stronger wash, alpha 40 instead
    // of 20.
    if (underMouse() || isDown()) {
        QColor wash = toolkit::theme().bodyLarge;
        wash.setAlpha(isDown() ? 40 : 20);
        p.fillRect(rect(), wash);
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRect iconBox(kPadding, (height() - kIconSize) / 2, kIconSize, kIconSize);
    QRect textBox(kPadding * 2 + kIconSize, 0, width() - kPadding * 3 - kIconSize, height());
    // Mirrors both boxes for Arabic. QRect's right edge is left + width - 1, hence the extra 1. In
    // a row 300 wide the icon covers 16 to 39 and the text 56 to 283; mirrored, the icon covers
    // 260 to 283 and the text 16 to 243.
    if (rtl) {
        iconBox.moveRight(width() - kPadding - 1);
        textBox.moveRight(width() - kPadding * 2 - kIconSize - 1);
    }
    icon().paint(&p, iconBox);
    p.setPen(m_colour);
    p.setFont(font());
    // AlignAbsolute keeps Qt from swapping left and right a second time in a right-to-left layout,
    // since the side has already been chosen here. Text wider than its box is cut with an
    // ellipsis.
    p.drawText(textBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute,
               fontMetrics().elidedText(text(), Qt::ElideRight, textBox.width()));
}

LabelledField::LabelledField(const QString& label, toolkit::TextEditingController* controller, bool obscure,
                             QWidget* parent)
    : QWidget(parent)
    , m_label(label)
    , m_edit(new QLineEdit(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* caption = new QLabel(label, this);
    caption->setObjectName(QStringLiteral("fieldLabel"));
    layout->addWidget(caption);
    layout->addWidget(m_edit);
    m_edit->setMinimumHeight(44);
    if (obscure) {
        m_edit->setEchoMode(QLineEdit::Password);
        m_edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    }
    if (controller) {
        // The starting text is copied before the signals are connected, so filling the field does
        // not write back to the controller.
        m_edit->setText(controller->text());
        connect(m_edit, &QLineEdit::textChanged, controller, &toolkit::TextEditingController::setText);
        connect(controller, &toolkit::TextEditingController::textChanged, m_edit, [this](const QString& text) {
            // Typing reaches the controller, whose signal comes back here with the text the field
            // already has. Setting it again would move the cursor to the end, which would disturb
            // typing in the middle of a word.
            if (text != m_edit->text())
                m_edit->setText(text);
        });
    }
    applyTheme();
    connect(&toolkit::ThemeManager::instance(), &toolkit::ThemeManager::changed, this, [this] { applyTheme(); });
}

void LabelledField::applyTheme()
{
    // The caption colour also draws the idle border, as %1 stands twice in the text. The object
    // name in the first selector limits that rule to the caption.
    const toolkit::Theme& t = toolkit::theme();
    setStyleSheet(QStringLiteral("QLabel#fieldLabel { color: %1; font-size: 13px; }"
                                 "QLineEdit { color: %2; background: transparent; border: 1px solid %1;"
                                 " border-radius: 4px; padding: 0 12px; font-size: 16px; }"
                                 "QLineEdit:focus { border: 2px solid %3; }")
                      .arg(t.bodyMedium.name(), t.bodyLarge.name(), t.primary.name()));
}

QAbstractButton* makeModifyButton(QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("Modify"), parent);
    button->setObjectName(QStringLiteral("modifyButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    // Captures the button by value because the lambda outlives this function. The button is also
    // the connection's context, so Qt drops the connection when the button is destroyed.
    auto style = [button] {
        const toolkit::Theme& t = toolkit::theme();
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none;"
                                             " border-radius: 20px; padding: 0 24px; font-size: 15px; }")
                                  .arg(QColor(Qt::white).name(), t.primary.name()));
    };
    style();
    QObject::connect(&toolkit::ThemeManager::instance(), &toolkit::ThemeManager::changed, button, style);
    return button;
}

void finishChange(QWidget* page, const QString& failure, const QString& success)
{
    // The failure is logged before the page is looked at, so it leaves a trace even when the user
    // has already left.
    if (!failure.isEmpty()) {
        velnor::logLine(failure);
        if (page)
            showSnackBar(page, failure);
        return;
    }
    if (!page)
        return;
    showSnackBar(page, success);
    toolkit::Navigator* nav = toolkit::Navigator::of(page);
    // Another route may have been opened above the page in the meantime; popping without this test
    // would close that one instead.
    if (nav && nav->top() == page)
        nav->pop();
}

} // namespace settings
