/*
 * Fills an info page from top to bottom in its constructor, so the order of the calls is the order
 * on screen. The wording is fixed except for two values from infoValues, a contact address and a
 * developer credit, and the page copes with either being empty. They are read once, so an open
 * page does not follow later changes.
 */
#include "screens/info/about.h"

#include "screens/info/info_values.h"

using info::TextStyle;

About::About(QWidget* parent)
    : info::InfoPage(QStringLiteral("About Us"), parent)
{
    setObjectName(QStringLiteral("About"));
    const InfoValues values = infoValues();
    addSection(QStringLiteral("About Us"),
               QStringLiteral("Velnor is a specialized social communication platform designed for Algerian "
                              "baccalaureate students in their final year of high school. It gives students a place "
                              "to share educational content with one another, and it allows teachers to support and "
                              "guide students through the platform."));
    addSection(QStringLiteral("Mission"),
               QStringLiteral("Our mission is to create a supportive online community for final year students, where "
                              "they can exchange knowledge, help one another prepare for the baccalaureate exam and "
                              "benefit from the guidance of experienced teachers."));
    addSection(QStringLiteral("Vision"),
               QStringLiteral("By 2025, we aspire to expand the reach of our app beyond baccalaureate students in "
                              "Algeria, so that students of other levels and other countries can learn together in "
                              "the same community."));
    // Without a contact address the reader is sent to the support team
    // instead of an empty pair of brackets.
    const QString contact = values.contactAddress.isEmpty()
                                ? QStringLiteral("Please write to our technical support team through the means "
                                                 "available on the platform")
                                : QStringLiteral("Please write to us at [") + values.contactAddress + QLatin1Char(']');
    // The contact part sits in mid-sentence: the text before it ends with a space and the text
    // after it starts with " and", so both variants must come without a closing full stop or
    // space.
    addSection(QStringLiteral("Contact Us"),
               QStringLiteral("If you have any questions, suggestions, or feedback, we would love to hear from you. ")
                   + contact + QStringLiteral(" and we will get back to you as soon as possible."));
    // An empty credit drops its gap as well; otherwise the date would stand 32 pixels below the
    // contact section instead of 16.
    if (!values.developerCredit.isEmpty()) {
        addText(values.developerCredit, TextStyle::Headline);
        addSpace(16);
    }
    // Plain literal, so the date changes only when it is edited here.
    addText(QStringLiteral("Last updated: 07 Jully 2023"), TextStyle::Headline);
}
