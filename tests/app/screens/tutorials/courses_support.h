#pragma once
// What the course tests share: the app fixture, readable failure texts and
// small course fixtures in the back office's JSON.
#include "app_fixture.h"
#include "wait_for.h"

#include "cloud/core/wait.h"
#include "common/log.h"
#include "toolkit/dialogs.h"

#include <QPushButton>
#include <QTest>

#include <QDateTime>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace coursetest {

class CourseFixture : public testing_support::AppFixture {
protected:
    std::optional<cloud::ValueMap> doc(const QString& path)
    {
        const auto snap = cloud::blockingWait(cloud::firestore()->doc(path).get());
        if (!snap.exists())
            return std::nullopt;
        return snap.data();
    }
    QList<cloud::DocumentSnapshot> all(const QString& collection)
    {
        return cloud::blockingWait(cloud::firestore()->collection(collection).get()).docs();
    }
    // Closes the "Error" dialog of a web view that could not start (this build
    // has no web engine), when one is shown.
    void closeWebViewError()
    {
        settle();
        if (QPushButton* ok = toolkit::dialogButton(nav, QStringLiteral("OK"))) {
            QTest::mouseClick(ok, Qt::LeftButton);
            settle();
        }
    }
    velnor::LogCapture log;
};

// A course document in the back office's JSON, with the given extra keys
// (a JSON object's members, without braces) after the usual ones.
inline QByteArray courseJson(const QByteArray& id, const QByteArray& extra = {})
{
    QByteArray json = "\"tutorials/" + id + "\": {\"tutorialID\": \"" + id + "\", \"name\": \"Course " + id
        + "\", \"creatorUid\": \"t1\", \"teacher\": \"Prof\"";
    if (!extra.isEmpty())
        json += ", " + extra;
    return json + "}";
}

inline QByteArray jsonTime(const QDateTime& t)
{
    return "{\"$timestamp\": \"" + t.toUTC().toString(Qt::ISODateWithMs).toUtf8() + "\"}";
}

} // namespace coursetest
