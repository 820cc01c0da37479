/*
 * Builds the terms page from a table held in the constructor. Each row is a heading with its
 * rules, and a loop turns it into one section whose paragraph is the rules joined line by line.
 * The introduction is prose rather than rules, so it is added by itself before the loop. The order
 * of the rows is the order on the page.
 */
#include "screens/info/terms.h"

namespace {

struct Section {
    // Points at a string literal, which lives as long as the program, so nothing has to free it.
    // It is decoded as UTF-8 when the section is added.
    const char* heading;
    QStringList rules;   // empty for the introduction
};

// Each rule on its own line, as " - rule".
QString ruleBlock(const QStringList& rules)
{
    // The rules "A" and "B" give " - A", a line break, " - B" and another line break: the last
    // rule ends its line too. An empty list gives an empty string.
    QString block;
    for (const QString& rule : rules)
        block += QStringLiteral(" - ") + rule + QLatin1Char('\n');
    return block;
}

} // namespace

Terms::Terms(QWidget* parent)
    : info::InfoPage(QStringLiteral("Terms and Conditions of Use"), parent)
{
    setObjectName(QStringLiteral("Terms"));
    // The heading style is named in each call on this page, because addSection would otherwise
    // fall back to HeadlineSmall.
    addSection(QStringLiteral("Introduction"),
               QStringLiteral("By using this platform, you implicitly agree to comply with the following terms and "
                              "conditions of use. Please read the terms and conditions carefully before starting to "
                              "use the platform."),
               info::TextStyle::BoldHeading18);
    // To change the terms, edit a rule or add a row; the array takes its size from its rows and
    // the loop picks them up. Write the rules without dash or line break, since ruleBlock adds
    // both.
    const Section sections[] = {
        {"Forum",
         {QStringLiteral("Students are only allowed to create study posts."),
          QStringLiteral("Motivational posts and religious promotional posts are allowed."),
          QStringLiteral("Only images and files related to study may be shared."),
          QStringLiteral("Links may only lead to educational content."),
          QStringLiteral("Comments must be polite and free of hate speech, unethical content and demoralising "
                         "remarks; they do not have to be about study.")}},
        {"Study Rooms",
         {QStringLiteral("Students are allowed to create study rooms and invite any user to join them."),
          QStringLiteral("Study rooms are for study only."),
          QStringLiteral("The members of a room must be respected."),
          QStringLiteral("The founder of a room manages it until the room is deleted."),
          QStringLiteral("Rooms for personal or non-study chat are prohibited.")}},
        {"Courses and Private Lessons",
         {QStringLiteral("Students can subscribe to courses and private lessons after paying the fees."),
          QStringLiteral("Refunds are not allowed after subscribing.")}},
        {"Account Balance Top-Up",
         {QStringLiteral("Account balance is topped up by sending a money transfer to the platform."),
          QStringLiteral("The balance is topped up within 24 hours after the transfer."),
          QStringLiteral("Refunds are not allowed after a top-up."),
          QStringLiteral("The balance is used to pay for courses and private lessons.")}},
        {"Consequences of Violating Terms",
         {QStringLiteral("Violating these terms may lead to the suspension or cancellation of the account."),
          QStringLiteral("Violations may be met with warnings or a permanent ban.")}},
        {"Disclaimer",
         {QStringLiteral("The platform is not responsible for any content posted by users."),
          QStringLiteral("Users bear full responsibility for the content they post.")}},
        {"Terms Modification",
         {QStringLiteral("The platform may modify these terms at any time and will notify users of significant "
                         "changes.")}},
        {"Contact",
         {QStringLiteral("Questions about these terms can be sent to the technical support team by email or by any "
                         "other means available on the platform.")}},
    };
    // A section is one heading and one paragraph, however many rules it has: "Forum" with its five
    // rules adds two text blocks, not six.
    for (const Section& s : sections)
        addSection(QString::fromUtf8(s.heading), ruleBlock(s.rules), info::TextStyle::BoldHeading18);
}
