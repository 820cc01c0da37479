#pragma once
// Shared pieces of the study tools' tests: a private preference file, a shown
// navigator to push pages on, a settable clock and a settable time zone.
#include "toolkit/clock.h"
#include "toolkit/navigator.h"
#include "toolkit/preferences.h"
#include "toolkit/snack_bar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <ctime>
#include <gtest/gtest.h>

namespace toolstest {

// Runs with the TZ variable set to `zone` while it lives.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

// Types `text` into `widget` key by key (QTest's key clicks take ASCII only).
inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

struct ToolsFixture : ::testing::Test {
    QTemporaryDir dir;
    toolkit::FakeClock clock{QDateTime(QDate(2025, 6, 3), QTime(10, 0))};
    toolkit::ScopedClock useClock{&clock};
    toolkit::Navigator nav;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        toolkit::Preferences::useFile(dir.filePath(QStringLiteral("preferences.json")));
        toolkit::clearSnackBarHistory();
        nav.resize(800, 1000);
        nav.push(new QWidget);
        nav.show();
        settle();
    }

    toolkit::Preferences& prefs() { return toolkit::Preferences::instance(); }
    // The store as a new run of the program would read it from disk.
    toolkit::Preferences reopenedPrefs() { return toolkit::Preferences(prefs().path()); }

    template <class Page>
    Page* push(Page* page)
    {
        nav.push(page);
        settle();
        return page;
    }
    template <class T>
    T* topPageAs() const
    {
        return qobject_cast<T*>(nav.topPage());
    }
};

} // namespace toolstest
