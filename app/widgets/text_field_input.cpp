#include "widgets/text_field_input.h"

#include "toolkit/theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace {

constexpr int kRadius = 20;
constexpr int kHeight = 56;
constexpr int kFontPixels = 16;
constexpr int kPadding = 16;
constexpr int kArrowBox = 24;
constexpr int kEntryHeight = 48;
const QColor kOutline(0, 0, 0, 0x76);

QFont sized(QFont font)
{
    font.setPixelSize(kFontPixels);
    return font;
}

QString cssRgba(const QColor& c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Draws the entries of the open list: the row's background across its width,
// the text inset like the closed field's, on the side the field's direction
// puts it.
class EntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QString text = o.text;
        o.text.clear();
        QStyle* style = o.widget ? o.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget);
        painter->save();
        painter->setFont(o.font);
        painter->setPen(o.palette.color(QPalette::Text));
        const QRect area = o.rect.adjusted(kPadding, 0, -kPadding, 0);
        painter->drawText(area, int(QStyle::visualAlignment(o.direction, o.displayAlignment)),
                          o.fontMetrics.elidedText(text, Qt::ElideRight, area.width()));
        painter->restore();
    }
};

} // namespace

TextFieldInput::TextFieldInput(toolkit::TextEditingController* textEditingController, bool isPass,
                               const QString& hintText, toolkit::TextInputType textInputType, QWidget* parent)
    : TextFieldInput(textEditingController, isPass, hintText, textInputType, Qt::AlignRight | Qt::AlignAbsolute,
                     parent)
{
}

TextFieldInput::TextFieldInput(toolkit::TextEditingController* textEditingController, bool isPass,
                               const QString& hintText, toolkit::TextInputType textInputType, Qt::Alignment alignment,
                               QWidget* parent)
    : QLineEdit(parent)
    , m_controller(textEditingController)
    , m_isPass(isPass)
    , m_textInputType(textInputType)
{
    setPlaceholderText(hintText);
    setAlignment(alignment | Qt::AlignVCenter);
    setFixedHeight(kHeight);
    setFont(sized(font()));
    Qt::InputMethodHints hints = toolkit::inputMethodHints(textInputType);
    if (isPass) {
        setEchoMode(QLineEdit::Password);
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
    }
    setInputMethodHints(hints);

    if (m_controller) {
        setText(m_controller->text());
        connect(m_controller, &toolkit::TextEditingController::textChanged, this, [this](const QString& text) {
            if (text != this->text())
                setText(text);
        });
        connect(this, &QLineEdit::textChanged, m_controller, &toolkit::TextEditingController::setText);
    }
    applyTheme();
    connect(&toolkit::ThemeManager::instance(), &toolkit::ThemeManager::changed, this, [this] { applyTheme(); });
}

void TextFieldInput::applyTheme()
{
    const toolkit::Theme& t = toolkit::theme();
    setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; color: %2; border: 1px solid %3;"
                                 " border-radius: %4px; padding: 0 %5px; lineedit-password-character: 8226; }")
                      .arg(t.surface.name(), t.bodyLarge.name(), cssRgba(kOutline))
                      .arg(kRadius)
                      .arg(12));
    QPalette p = palette();
    p.setColor(QPalette::PlaceholderText, t.bodyMedium);
    setPalette(p);
}

TextFieldInputEN::TextFieldInputEN(toolkit::TextEditingController* textEditingController, bool isPass,
                                   const QString& hintText, toolkit::TextInputType textInputType, QWidget* parent)
    : TextFieldInput(textEditingController, isPass, hintText, textInputType, Qt::AlignLeft | Qt::AlignAbsolute,
                     parent)
{
}

DropdownButtonInput::DropdownButtonInput(const std::optional<QString>& selectedValue, const QStringList& items,
                                         ChangeHandler onChanged, const QString& hintText, bool rightToLeft,
                                         QWidget* parent)
    : QComboBox(parent)
    , m_onChanged(std::move(onChanged))
{
    setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    setFont(sized(font()));
    setPlaceholderText(hintText);
    setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    view()->setItemDelegate(new EntryDelegate(view()));
    addItems(items);
    setSelectedValue(selectedValue);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_onChanged && index >= 0)
            m_onChanged(itemText(index));
    });
    applyTheme();
    connect(&toolkit::ThemeManager::instance(), &toolkit::ThemeManager::changed, this, [this] { applyTheme(); });
}

std::optional<QString> DropdownButtonInput::selectedValue() const
{
    if (currentIndex() < 0)
        return std::nullopt;
    return currentText();
}

void DropdownButtonInput::setSelectedValue(const std::optional<QString>& value)
{
    setCurrentIndex(value ? findText(*value, Qt::MatchExactly | Qt::MatchCaseSensitive) : -1);
}

QStringList DropdownButtonInput::items() const
{
    QStringList list;
    for (int i = 0; i < count(); ++i)
        list << itemText(i);
    return list;
}

QSize DropdownButtonInput::sizeHint() const
{
    const QFontMetrics fm(font());
    int widest = fm.horizontalAdvance(placeholderText());
    for (int i = 0; i < count(); ++i)
        widest = qMax(widest, fm.horizontalAdvance(itemText(i)));
    return QSize(widest + 2 * kPadding + kArrowBox + 8, kHeight);
}

QSize DropdownButtonInput::minimumSizeHint() const
{
    return QSize(2 * kPadding + kArrowBox + 8, kHeight);
}

void DropdownButtonInput::showPopup()
{
    // The list opens in the field's direction.
    view()->setLayoutDirection(layoutDirection());
    view()->window()->setLayoutDirection(layoutDirection());
    QComboBox::showPopup();
}

void DropdownButtonInput::applyTheme()
{
    const toolkit::Theme& t = toolkit::theme();
    for (int i = 0; i < count(); ++i) {
        setItemData(i, sized(font()), Qt::FontRole);
        setItemData(i, t.bodyLarge, Qt::ForegroundRole);
        setItemData(i, int(Qt::AlignLeading | Qt::AlignVCenter), Qt::TextAlignmentRole);
        setItemData(i, QSize(0, kEntryHeight), Qt::SizeHintRole);
    }
    QPalette p = view()->palette();
    p.setColor(QPalette::Base, t.surface);
    p.setColor(QPalette::Window, t.surface);
    p.setColor(QPalette::Text, t.bodyLarge);
    view()->setPalette(p);
    update();
}

void DropdownButtonInput::paintEvent(QPaintEvent*)
{
    const toolkit::Theme& t = toolkit::theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(t.onBackground, 1));
    p.setBrush(fillColor());
    p.drawRoundedRect(frame, kRadius, kRadius);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRect text = rect().adjusted(kPadding, 0, -(kPadding + kArrowBox + 8), 0);
    QRect arrow(width() - kPadding - kArrowBox, (height() - kArrowBox) / 2, kArrowBox, kArrowBox);
    if (rtl) {
        text.moveLeft(width() - text.right() - 1);
        arrow.moveLeft(kPadding);
    }

    const bool selected = currentIndex() >= 0;
    p.setFont(font());
    p.setPen(selected ? t.bodyLarge : t.hint);
    const QString shown = selected ? currentText() : placeholderText();
    p.drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute,
               fontMetrics().elidedText(shown, Qt::ElideRight, text.width()));

    // The drop-down arrow: a small downward triangle.
    const QColor arrowColor = t.dark ? QColor(255, 255, 255, 0xB3) : QColor(0x61, 0x61, 0x61);
    const QPointF c = arrow.center();
    QPainterPath triangle;
    triangle.moveTo(c.x() - 5, c.y() - 2.5);
    triangle.lineTo(c.x() + 5, c.y() - 2.5);
    triangle.lineTo(c.x(), c.y() + 2.5);
    triangle.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(arrowColor);
    p.drawPath(triangle);
}

DropdownButtonInputAR::DropdownButtonInputAR(const std::optional<QString>& selectedValue, const QStringList& items,
                                             ChangeHandler onChanged, const QString& hintText, QWidget* parent)
    : DropdownButtonInput(selectedValue, items, std::move(onChanged), hintText, true, parent)
{
}

QColor DropdownButtonInputAR::fillColor() const
{
    return toolkit::theme().surface;
}

DropdownButtonInputEN::DropdownButtonInputEN(const std::optional<QString>& selectedValue, const QStringList& items,
                                             ChangeHandler onChanged, const QString& hintText, QWidget* parent)
    : DropdownButtonInput(selectedValue, items, std::move(onChanged), hintText, false, parent)
{
}

QColor DropdownButtonInputEN::fillColor() const
{
    return toolkit::theme().background;
}
