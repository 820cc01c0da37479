/*
 * Signs in fresh accounts, fills the session from the stored user and puts a shell on the
 * navigator. A test that needs the session ready calls signInAs, then loadSession, then openShell.
 */
#include "shell_support.h"

#include "wait_for.h"

#include "resources/session_data.h"
#include "utils/global_variables.h"

namespace shells_test {

QString ShellFixture::signInAs(const QString& country, const QString& type, const QString& wilaya)
{
    const QString email = QStringLiteral("user%1@example.com").arg(++accounts);
    // The last argument is the year: 11 when the category contains اولى or première, otherwise 12,
    // so استاذ gets 12.
    return signIn(email, QStringLiteral("secret1"), true, country, type, wilaya,
                  type.contains(QStringLiteral("اولى")) || type.contains(QStringLiteral("première")) ? 11 : 12);
}

void ShellFixture::loadSession()
{
    cloud::blockingWait(fetchUserDATAStrict(QString()));
}

ResponsiveLayout* ShellFixture::openShell(int width)
{
    window->resize(width, 720);
    layout = new ResponsiveLayout;
    nav->pushAndRemoveUntil(layout);
    settle();
    // A timeout is recorded as a failure, yet the layout is still returned.
    EXPECT_TRUE(WaitFor([this] { return shell() && shell()->userCountryDone(); }));
    settle();
    return layout;
}

int countLines(const velnor::LogCapture& log, const QString& text)
{
    int n = 0;
    for (const QString& line : log.lines())
        n += line.contains(text) ? 1 : 0;
    return n;
}

void drag(QWidget* w, QPoint from, QPoint to, int steps)
{
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
    // Multiplying before dividing keeps rounding from adding up, and the last step lands exactly
    // on `to`.
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(w, from + (to - from) * i / steps);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
}

} // namespace shells_test
