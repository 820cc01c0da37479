/*
 * Asks for a province before the personal step. The drop-down callback keeps the pick in
 * m_selected, and next() either refuses the prompt or pushes PersonalSignupScreen with the country
 * and the chosen label.
 */
#include "screens/signup/wilaya_selection_screen.h"

#include "screens/signup/personal_signup_screen.h"
#include "screens/signup/signup_choices.h"
#include "screens/signup/signup_widgets.h"
#include "toolkit/navigator.h"
#include "utils/utils.h"
#include "widgets/text_field_input.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// Starts at the first entry of wilaya(), the same constant that next() refuses, so an untouched
// page cannot be passed.
WilayaSelectionScreen::WilayaSelectionScreen(QString country)
    : m_country(std::move(country))
    , m_selected(wilaya().first())
{
    setObjectName(QStringLiteral("WilayaSelectionScreen"));
    setRightToLeft(true);
    setTitle(signup::kWilayaPrompt);
    // Enlarges the title only if the app bar has a label of that name; otherwise its font stays as
    // it is.
    if (auto* title = appBar()->findChild<QLabel*>(QStringLiteral("appBarTitle"))) {
        QFont f = title->font();
        f.setPixelSize(24);
        f.setBold(true);
        title->setFont(f);
    }

    QVBoxLayout* column = nullptr;
    QScrollArea* body = signup::makeFormBody(&column);
    // Only stores the value; unlike the personal step, nothing else on the page depends on it.
    m_dropdown = new DropdownButtonInputAR(m_selected, wilaya(), [this](const QString& v) { m_selected = v; },
                                           signup::kWilayaPrompt);
    m_dropdown->setObjectName(QStringLiteral("wilayaDropdown"));
    column->addWidget(m_dropdown);
    m_next = signup::makeOutlinedButton(QStringLiteral("التالي"));
    m_next->setObjectName(QStringLiteral("nextButton"));
    column->addWidget(m_next);
    column->addStretch(1);
    setBody(body);
    connect(m_next, &QPushButton::clicked, this, [this] { next(); });
}

// Both strings are passed by value, so this screen keeps its own selection after the push. Without
// a navigator the press does nothing.
void WilayaSelectionScreen::next()
{
    if (m_selected == signup::kWilayaPrompt) {
        showSnackBar(this, QStringLiteral("الرجاء اختيار ولايتك"));
        return;
    }
    if (toolkit::Navigator* nav = toolkit::Navigator::of(this))
        nav->push(new PersonalSignupScreen(m_country, m_selected));
}
