#pragma once
// Helpers shared by the revision tests: a private preference file per test,
// the texts a widget shows, and mouse drags.
#include "toolkit/navigator.h"
#include "toolkit/preferences.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace revision_test {

// Points the application's preference store at a fresh file for one test.
struct PreferencesFixture : ::testing::Test {
    QTemporaryDir dir;
    QString path;
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("preferences.json"));
        toolkit::Preferences::useFile(path);
    }
    // What a new run of the program would read.
    void restart() { toolkit::Preferences::useFile(path); }
    static toolkit::Preferences& prefs() { return toolkit::Preferences::instance(); }
    static QStringList stored()
    {
        return prefs().getStringList(QStringLiteral("revisionList")).value_or(QStringList{QStringLiteral("<none>")});
    }
};

// A shown navigator over an empty first page, on which a test opens screens.
struct ScreenFixture : PreferencesFixture {
    toolkit::Navigator nav;
    QSize navSize{600, 800};
    void SetUp() override
    {
        PreferencesFixture::SetUp();
        nav.resize(navSize);
        nav.push(new QWidget);
        nav.show();
    }
    template <typename T>
    T* open(T* page)
    {
        nav.push(page);
        QApplication::processEvents();
        return page;
    }
};

// Every label text under `w`, in creation order.
inline QStringList labelTexts(const QWidget* w)
{
    QStringList texts;
    for (const QLabel* l : w->findChildren<QLabel*>())
        if (!l->text().isEmpty())
            texts << l->text();
    return texts;
}

// A left-button drag from `from` to `to` (positions in `w`), in small steps.
inline void drag(QWidget* w, QPoint from, QPoint to, int steps = 8)
{
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(w, from + (to - from) * i / steps);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
}

} // namespace revision_test
