#include "screens/tutorials/success_screen.h"

#include "toolkit/navigator.h"
#include "utils/material_icons.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* centred(const QString& text, int pixelSize, bool bold)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

} // namespace

SuccessScreen::SuccessScreen(QWidget* parent)
    : toolkit::Scaffold(parent)
{
    setObjectName(QStringLiteral("SuccessScreen"));
    setTitle(QStringLiteral("تمت العملية بنجاح"));
    setRightToLeft(true);
    auto* body = new QWidget;
    body->setLayoutDirection(Qt::RightToLeft);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addStretch(1);
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("checkIcon"));
    icon->setPixmap(materialIcon(MaterialIcon::Check, QColor(0x4C, 0xAF, 0x50), 120).pixmap(120, 120));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    column->addWidget(centred(QStringLiteral("تم حفظ الدورة بنجاح!"), 24, true));
    column->addWidget(centred(QStringLiteral("سيقوم فريقنا بمراجعة الدورة خلال 48 ساعة كحد أقصى."), 16, false));
    m_home = new QPushButton(QStringLiteral("العودة إلى الصفحة الرئيسية"));
    m_home->setObjectName(QStringLiteral("home"));
    m_home->setCursor(Qt::PointingHandCursor);
    m_home->setStyleSheet(QStringLiteral("QPushButton { background: #2196F3; color: white; font-weight: bold;"
                                         " border-radius: 8px; padding: 10px 24px; }"));
    connect(m_home, &QPushButton::clicked, this, [this] {
        if (toolkit::Navigator* nav = toolkit::Navigator::of(this))
            nav->pop();
    });
    column->addWidget(m_home, 0, Qt::AlignHCenter);
    column->addStretch(2);
    setBody(body);
}
