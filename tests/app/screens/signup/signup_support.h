#pragma once
// What the sign-up, settings and information page tests share: the app
// fixture with settings of the test's choosing, and ways to drive the pages
// as a user does.
#include "app_fixture.h"
#include "wait_for.h"

#include "toolkit/snack_bar.h"
#include "widgets/text_field_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace signuptest {

class PageFixture : public testing_support::AppFixture {
protected:
    // Makes the test's project the default app again, with these settings
    // ("group/key" values, as the settings file holds them).
    void useSettings(const QHash<QString, QString>& raw)
    {
        cloud::Settings settings;
        settings.raw = raw;
        settings.info.contactAddress = raw.value(QStringLiteral("info/contactAddress"));
        settings.info.developerCredit = raw.value(QStringLiteral("info/developerCredit"));
        settings.info.donationAccount = raw.value(QStringLiteral("info/donationAccount"));
        settings.info.donationKey = raw.value(QStringLiteral("info/donationKey"));
        app = project.makeDefaultApp(settings);
    }

    template <typename T>
    T* push(T* page)
    {
        nav->push(page);
        settle();
        return page;
    }

    // Leaves one empty route: what the test pushed is gone.
    void reset()
    {
        nav->pushAndRemoveUntil(new QWidget);
        settle();
    }

    // The routes of the navigator, bottom first, as class names.
    QStringList routeNames() const
    {
        QStringList names;
        for (QWidget* w : nav->routes())
            names << QString::fromLatin1(w->metaObject()->className());
        return names;
    }

    static QString lastSnack()
    {
        const QStringList history = toolkit::snackBarHistory();
        return history.isEmpty() ? QString() : history.last();
    }
};

inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// Picks `text` in a drop-down as a user would (the change handler runs).
inline void choose(DropdownButtonInput* box, const QString& text)
{
    ASSERT_NE(box, nullptr);
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ASSERT_GE(index, 0) << "no entry " << text.toStdString();
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
    settle();
}

inline void click(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
}

// Replaces the field's text as typing would (QTest's key clicks know only
// ASCII, and the forms take Arabic and accented letters).
inline void type(QLineEdit* field, const QString& text)
{
    field->clear();
    field->insert(text);
}

} // namespace signuptest
