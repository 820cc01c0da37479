#pragma once
// Helpers for the shell tests: accounts of any edition and category, the
// session values as the login fills them, and the root view's switch pushed on
// the fixture's navigator at a given width.
#include "app_fixture.h"

#include "common/log.h"
#include "responsive/home_shell.h"
#include "responsive/responsive_layout.h"

#include <QTest>

namespace shells_test {

class ShellFixture : public testing_support::AppFixture {
protected:
    // A new account (signed in) with a users document of the sign-up format.
    QString signInAs(const QString& country, const QString& type, const QString& wilaya = QStringLiteral("16- الجزائر"));
    // Fills the session values as a login does.
    static void loadSession();
    // Shows the switch at `width` and waits until its shell has read the user.
    ResponsiveLayout* openShell(int width);
    HomeShell* shell() const { return layout ? layout->shell() : nullptr; }
    template <typename T>
    T* shellAs() const
    {
        return qobject_cast<T*>(shell());
    }

    ResponsiveLayout* layout = nullptr;
    int accounts = 0;
};

// Lines of `log` that contain `text`.
int countLines(const velnor::LogCapture& log, const QString& text);

// A left-button drag inside `w` in small steps.
void drag(QWidget* w, QPoint from, QPoint to, int steps = 8);

} // namespace shells_test
