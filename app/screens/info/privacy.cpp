/*
 * Builds the whole privacy policy in one constructor, as a run of calls that append text and space
 * to the base page's column, so the order of the calls is the order on screen. Plain sections go
 * through addSection; the two lists near the top are laid out by hand. The contact sentence and
 * the signature depend on the build's settings, which are read once, so an open page keeps the
 * texts it was built with.
 */
#include "screens/info/privacy.h"

#include "screens/info/info_values.h"

using info::TextStyle;

Privacy::Privacy(QWidget* parent)
    : info::InfoPage(QStringLiteral("Privacy Policy"), parent)
{
    setObjectName(QStringLiteral("Privacy"));
    const InfoValues values = infoValues();
    addSection(QStringLiteral("Privacy Policy"),
               QStringLiteral("This Privacy Policy governs the manner in which our social media app collects, uses, "
                              "maintains, and discloses information collected from its users. The app is intended "
                              "for students in their final year of high school, and its purpose is the public sharing "
                              "of educational content among them. By using this app, you agree to the terms of this "
                              "Privacy Policy."));

    // addSection does not fit here: it puts one paragraph straight after the heading, while this
    // block has a lead-in line and several items. The heading style and the 8 of space are the
    // ones addSection uses, so the block looks like the other sections.
    addText(QStringLiteral("Collection of Routine Information"), TextStyle::HeadlineSmall);
    addSpace(8);
    addText(QStringLiteral("We collect the following information from our users:"), TextStyle::Headline);
    addSpace(8);
    // Each item becomes a text block of its own. The numbers are part of the texts, so adding or
    // moving an item means renumbering by hand.
    const QStringList collected{
        QStringLiteral("1. Email: We collect your email address to create and manage your account, to let you log "
                       "in, and to send you notices about your account."),
        QStringLiteral("2. Roles: We collect your role (student, teacher, bac helper)."),
        QStringLiteral("3. Photos: Your profile photo and the photos you share are visible to other users of the "
                       "app."),
        QStringLiteral("4. Posts and files: Your posts and the files attached to them are public and visible to "
                       "every user of the app; you cannot choose who sees them. Please do not share sensitive "
                       "information in your posts. You can delete your posts at any time."),
    };
    for (const QString& item : collected) {
        addText(item, TextStyle::Body);
        addSpace(8);
    }
    // The last item has already left 8 below it; these 8 make 16, the gap addSection leaves after
    // a paragraph.
    addSpace(8);

    addText(QStringLiteral("Information Usage"), TextStyle::HeadlineSmall);
    addSpace(8);
    addText(QStringLiteral("The information we collect is used for the following purposes:"), TextStyle::Headline);
    addSpace(8);
    // Unlike the numbered list, these three lines are a single block split by line breaks, so the
    // full 16 of space is added in one call.
    addText(QStringLiteral("- To create and maintain user accounts.\n"
                           "- To personalize user experience and improve our app.\n"
                           "- To send important notifications and updates related to the app."),
            TextStyle::Body);
    addSpace(16);

    addSection(QStringLiteral("Cookies"),
               QStringLiteral("Where necessary, this app uses cookies to store information about a user's "
                              "preferences and history in order to serve the user better and to offer content suited "
                              "to the user."));
    addSection(QStringLiteral("Advertisement and Other Third Parties"),
               QStringLiteral("Advertising partners and other third parties may use cookies, scripts, and/or web "
                              "beacons to track user activities on this app in order to display advertisements and "
                              "other useful information. Such tracking is done directly by the third parties through "
                              "their own servers and is subject to their own privacy policies. This app has no access "
                              "to or control over these cookies, scripts, and/or web beacons."));
    addSection(QStringLiteral("Links to Third Party Websites"),
               QStringLiteral("I have included links on this app for your use and reference. I am not responsible "
                              "for the privacy policies of these websites, which may differ from this one."));
    addSection(QStringLiteral("Security"),
               QStringLiteral("The security of your personal information is important to me, but no method of "
                              "transmission over the Internet and no method of electronic storage is completely "
                              "secure. While I strive to use acceptable means to protect your personal information, "
                              "I cannot guarantee its absolute security."));
    // The date is written out here and again in the last line of the page; a new edition has to
    // change both.
    addSection(QStringLiteral("Changes To This Privacy Policy"),
               QStringLiteral("This Privacy Policy is effective as of July 7th, 2023. I reserve the right to update "
                              "or change it at any time. If I make any material changes to this Privacy Policy, I "
                              "will notify you either by email or by a notice in the app."));
    // This is the middle of a sentence that the next call completes on both sides, so both
    // variants start in lower case and carry no full stop. Without an address it reads "For any
    // questions or concerns regarding the privacy policy, please write to the technical support
    // team ... available on the app."
    const QString contact = values.contactAddress.isEmpty()
                                ? QStringLiteral("please write to the technical support team through the means "
                                                 "available on the app")
                                : QStringLiteral("please send me an email at ") + values.contactAddress;
    addSection(QStringLiteral("Contact Information"),
               QStringLiteral("For any questions or concerns regarding the privacy policy, ") + contact
                   + QStringLiteral(". I will strive to respond to your inquiries in a timely manner."));
    // Without a name the date follows the contact section directly, with no empty block between
    // them.
    if (!values.authorName.isEmpty())
        addText(values.authorName, TextStyle::TitleSmall);
    addText(QStringLiteral("Last updated: July 7th, 2023"), TextStyle::TitleSmall);
}
