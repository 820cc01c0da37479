/*
 * Checks that a DZ user without a province is asked for one, and what saving the choice does. The
 * first test opens real shells and waits for SelectWilayaScreen on top; the other two push the
 * screen over an empty widget, tap rows and press save. A successful save must reach the stored
 * users document, the session and the log before the screen is gone, while a failed one must leave
 * the screen open and the session's province empty.
 */
#include "shell_support.h"
#include "wait_for.h"

#include "cloud/app.h"
#include "screens/select_wilaya_screen.h"
#include "toolkit/snack_bar.h"
#include "utils/session.h"

#include <QAbstractButton>
#include <QListWidget>

using shells_test::ShellFixture;

namespace {

class WilayaFixture : public ShellFixture {
protected:
    // Scrolling comes first because visualItemRect() gives viewport coordinates: for a row out of
    // view the centre would lie outside the viewport and the click would miss. The row must exist,
    // since item() returns null beyond the end.
    void tapRow(SelectWilayaScreen* screen, int row)
    {
        QListWidget* list = screen->list();
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(row)).center());
    }
    QString storedWilaya(const QString& uid)
    {
        return cloud::blockingWait(cloud::firestore()->doc("users/" + uid).get()).data().value("wilaya").toString();
    }
};

} // namespace

TEST_F(WilayaFixture, AnAlgerianUserWithoutProvinceIsAskedEachTimeAShellIsCreated)
{
    signInAs("DZ", QStringLiteral("طالب بكالوريا"), QString());
    loadSession();
    // No province is saved between the rounds, so the second shell has to ask the same user again.
    for (int width : {1280, 400}) {
        SCOPED_TRACE(width);
        openShell(width);
        EXPECT_TRUE(WaitFor([this] { return topAs<SelectWilayaScreen>() != nullptr; }));
    }
    // The shell still shows its pages underneath.
    EXPECT_GT(shell()->pageCount(), 0);
}

TEST_F(WilayaFixture, SavingWaitsForTheStoreThenUpdatesTheSessionAndCloses)
{
    const QString uid = signInAs("DZ", QStringLiteral("استاذ"), QString());
    loadSession();
    nav->push(new QWidget);   // the shell below
    auto* screen = new SelectWilayaScreen;
    nav->push(screen);
    settle();
    // Closing destroys the screen, and alive then turns null. The raw pointer must not be used
    // after the save below.
    QPointer<SelectWilayaScreen> alive(screen);

    EXPECT_FALSE(screen->saveButton()->isEnabled()) << "no province chosen: nothing to save";
    // Rows count from 0, so row 30 holds "31- وهران". The second tap must also take the highlight
    // back from row 15.
    tapRow(screen, 15);
    tapRow(screen, 30);
    EXPECT_EQ(screen->selectedWilaya(), QStringLiteral("31- وهران"));
    EXPECT_EQ(screen->list()->item(30)->foreground().color(), QColor(39, 6, 255));
    EXPECT_EQ(screen->list()->item(15)->foreground().color(), QColor(Qt::white)) << "the highlight moved";

    velnor::LogCapture log;
    screen->saveButton()->click();
    ASSERT_TRUE(WaitFor([&] { return alive.isNull(); }));
    EXPECT_EQ(storedWilaya(uid), QStringLiteral("31- وهران"));
    EXPECT_EQ(session().wilaya(), QStringLiteral("31- وهران"));
    EXPECT_EQ(session().shellWilaya(), QStringLiteral("31- وهران"));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Wilaya updated successfully: 31- وهران")));
}

TEST_F(WilayaFixture, AFailedSaveIsShownAndTheScreenStays)
{
    // An account without a users document: the update cannot be stored.
    signIn(QStringLiteral("nodoc@example.com"), QStringLiteral("secret1"), false);
    // Starting from an empty province lets the last check show that a failed save did not put the
    // tapped one into the session.
    session().setWilaya(QStringLiteral(""));
    nav->push(new QWidget);   // the shell below
    auto* screen = new SelectWilayaScreen;
    nav->push(screen);
    settle();
    tapRow(screen, 0);
    velnor::LogCapture log;
    screen->saveButton()->click();
    ASSERT_TRUE(WaitFor([] { return !toolkit::snackBarHistory().isEmpty(); }));
    // first() is this save's message only as long as nothing was shown earlier in the test.
    const QString shown = toolkit::snackBarHistory().first();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Error updating wilaya: "))) << shown.toStdString();
    // A message made of the bare prefix would pass the startsWith() check, so the length must
    // exceed it.
    EXPECT_GT(shown.size(), QStringLiteral("Error updating wilaya: ").size()) << "with the failure's own text";
    EXPECT_TRUE(log.lines().contains(shown));
    EXPECT_EQ(nav->top(), screen);
    EXPECT_TRUE(screen->saveButton()->isEnabled()) << "the user can try again";
    EXPECT_TRUE(session().wilaya().isEmpty());
}
