/*
 * Builds a fixed confirmation page with a heading, a note and one button. The button pops this
 * page off the navigator that holds it.
 */
#include "screens/tutorials/success_screen.h"

#include "toolkit/navigator.h"
#include "widgets/form_pages.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Wrapping is on, so a long sentence breaks into lines instead of widening the page.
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
    QLabel* heading = centred(QStringLiteral("تم حفظ الدورة بنجاح!"), 24, true);
    QLabel* text = centred(QStringLiteral("سيقوم فريقنا بمراجعة الدورة خلال 48 ساعة كحد أقصى."), 16, false);
    // The home button comes back through m_home, which is null before this call, so the connection
    // has to come after it.
    QWidget* body = confirmationBody(120, heading, text, QStringLiteral("العودة إلى الصفحة الرئيسية"), m_home);
    body->setLayoutDirection(Qt::RightToLeft);
    connect(m_home, &QPushButton::clicked, this, [this] {
        // Outside a navigator there is nothing to pop, and the click does nothing.
        if (toolkit::Navigator* nav = toolkit::Navigator::of(this))
            nav->pop();
    });
    setBody(body);
}
