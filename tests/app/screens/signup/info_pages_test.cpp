// The information pages: the values that come from the settings, the empty
// help page, and the donation page's copy to the clipboard.
#include "signup_support.h"

#include "screens/info/about.h"
#include "screens/info/help.h"
#include "screens/info/privacy.h"
#include "screens/info/support.h"
#include "screens/info/terms.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace signuptest;

namespace {

// Builds the information pages on known settings and compares their texts, and clicks the donation
// fields to see what reaches the clipboard. SetUp() fills in the settings before each test, and
// the test for unset values replaces them before it builds its pages. The text checks work on the
// list each page returns from texts(), either for a whole entry or, through anyContains(), for a
// part of one.
class InfoPages : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        useSettings({{QStringLiteral("info/contactAddress"), QStringLiteral("contact@example.org")},
                     {QStringLiteral("info/developerCredit"), QStringLiteral("Built by A. Developer [dev@example.org]")},
                     {QStringLiteral("info/authorName"), QStringLiteral("A. Author")},
                     {QStringLiteral("info/donationAccount"), QStringLiteral("0012345678")},
                     {QStringLiteral("info/donationKey"), QStringLiteral("42")}});
    }
};

// Matches inside an entry, unlike QStringList::contains, which needs the whole entry to be equal.
// An empty list gives false.
bool anyContains(const QStringList& texts, const QString& part)
{
    for (const QString& t : texts)
        if (t.contains(part))
            return true;
    return false;
}

} // namespace

TEST_F(InfoPages, TappingAFieldCopiesOnlyItsValue)
{
    auto* page = push(new Support);
    EXPECT_EQ(page->accountField()->label(), QStringLiteral("code CCP"));
    EXPECT_EQ(page->keyField()->label(), QStringLiteral("clé"));
    // A known text that neither field holds, so "42" below can only come from the click.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    QTest::mouseClick(page->keyField(), Qt::LeftButton);
    settle();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("42"));
    EXPECT_EQ(lastSnack(), QStringLiteral("Text copied"));

    // Both clicks give the same message; without clearing, the first one would satisfy the check
    // after the second.
    toolkit::clearSnackBarHistory();
    QTest::mouseClick(page->accountField(), Qt::LeftButton);
    settle();
    // The leading zeros must survive, so the account has to be handled as text and not as a
    // number.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("0012345678"));
    EXPECT_EQ(lastSnack(), QStringLiteral("Text copied"));
}

TEST_F(InfoPages, PagesShowTheValuesOfTheSettings)
{
    About about;
    // The address is looked for with its brackets, the part that must vanish when the address is
    // unset.
    EXPECT_TRUE(anyContains(about.texts(), QStringLiteral("[contact@example.org]")));
    EXPECT_TRUE(about.texts().contains(QStringLiteral("Built by A. Developer [dev@example.org]")));
    EXPECT_EQ(about.texts().last(), QStringLiteral("Last updated: 07 Jully 2023"));

    Privacy privacy;
    const QStringList texts = privacy.texts();
    EXPECT_TRUE(anyContains(texts, QStringLiteral("please send me an email at contact@example.org")));
    // Keeps the index below from going negative on a short list; the author's name is expected
    // just above the closing date.
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts.at(texts.size() - 2), QStringLiteral("A. Author"));
    EXPECT_EQ(texts.last(), QStringLiteral("Last updated: July 7th, 2023"));
}

// An empty list is the expected result here, so adding any text to the page means changing this
// test.
TEST_F(InfoPages, HelpHasATitleAndNoContent)
{
    Help help;
    EXPECT_EQ(help.appBar()->title(), QStringLiteral("Help Center"));
    EXPECT_TRUE(help.texts().isEmpty());
}

TEST_F(InfoPages, UnsetValuesLeaveNoEmptyBracketsOrLines)
{
    // Replaces the values from SetUp() and must come before the pages are built, so that they are
    // built without them.
    useSettings({});
    About about;
    const QStringList aboutTexts = about.texts();
    EXPECT_FALSE(anyContains(aboutTexts, QStringLiteral("[]")));
    EXPECT_TRUE(anyContains(aboutTexts, QStringLiteral("Please write to our technical support team")));
    // A null QString equals an empty one, so this finds any blank entry left by an unset value.
    EXPECT_FALSE(aboutTexts.contains(QString()));
    EXPECT_EQ(aboutTexts.last(), QStringLiteral("Last updated: 07 Jully 2023"));

    Privacy privacy;
    const QStringList privacyTexts = privacy.texts();
    // "email at ." is what the sentence would read if the address were simply replaced by nothing.
    EXPECT_FALSE(anyContains(privacyTexts, QStringLiteral("email at .")));
    EXPECT_FALSE(privacyTexts.contains(QString()));
    ASSERT_GE(privacyTexts.size(), 2);
    // With no author name, the contact paragraph moves up to the place just before the date, where
    // the name stood in the filled-in case; a blank line there would fail.
    EXPECT_TRUE(privacyTexts.at(privacyTexts.size() - 2).startsWith(QStringLiteral("For any questions")));
}
