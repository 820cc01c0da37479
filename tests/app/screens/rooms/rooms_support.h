/*
 * Puts a test user in place and lets plain, sequential test code work on an asynchronous store.
 * SetUp signs the user in and copies the uid into the session, so pages and store data built from
 * `me` speak of the same person. The writers build a value map and hand it to setDoc; the readers
 * go through doc or all. Both sides block until the store has answered, so a line that follows a
 * write can rely on it.
 */
#pragma once
// Shared pieces of the study-room tests: a fresh project with a shown
// navigator (AppFixture), a signed-in user, rooms and accounts written
// directly into the store, and readers for what the store holds.
#include "app_fixture.h"
#include "wait_for.h"

#include "cloud/app.h"
#include "cloud/core/wait.h"
#include "common/log.h"
#include "models/study_room.h"
#include "services/study_room_service.h"
#include "toolkit/snack_bar.h"
#include "utils/session.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <ostream>

// googletest picks up PrintTo for a failed comparison, so the message shows readable text in
// quotes or brackets instead of a dump of the object.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& texts, std::ostream* os)
{
    *os << '[' << texts.join(QStringLiteral(", ")).toStdString() << ']';
}

class RoomsTest : public testing_support::AppFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to be ready first, because signing in needs its project.
        AppFixture::SetUp();
        me = signIn(QStringLiteral("me@example.com"));
        session().setUid(me);
        session().setUsername(QStringLiteral("Me"));
    }

    static cloud::ValueList list(const QStringList& texts)
    {
        // A ValueList holds cloud values rather than strings, so the texts are converted one at a
        // time; an empty input gives an empty list, not a missing field.
        cloud::ValueList out;
        for (const QString& t : texts)
            out.append(t);
        return out;
    }

    // A room document as creation writes it, with the given lists.
    cloud::ValueMap roomData(qint64 id, const QString& owner, const QStringList& members,
                             const QStringList& requests = {}, const QStringList& notify = {},
                             const QString& title = QStringLiteral("Maths"))
    {
        // NjoindRequest is derived from the request list, so count and list agree: requests {"x",
        // "y"} store 2, the default stores 0. A test that needs another field or a malformed one
        // changes the returned map before writing it.
        return {{"title", title},
                {"roomId", id},
                {"description", "Revision of analysis"},
                {"speciality", ""},
                {"ownerUid", owner},
                {"memberUids", list(members)},
                {"joinRequests", list(requests)},
                {"NjoindRequest", qint64(requests.size())},
                {"notifyUids", list(notify)},
                {"avatarColor", "4CAF50"}};
    }

    void setDoc(const QString& path, cloud::ValueMap data)
    {
        cloud::blockingWait(cloud::firestore()->doc(path).set(std::move(data)));
    }
    std::optional<cloud::ValueMap> doc(const QString& path)
    {
        const auto snap = cloud::blockingWait(cloud::firestore()->doc(path).get());
        // A missing document gives nullopt, which a caller can tell from a document without
        // fields.
        if (!snap.exists())
            return std::nullopt;
        return snap.data();
    }
    QStringList texts(const QString& path, const QString& key)
    {
        const auto d = doc(path);
        // A missing document also gives an empty list, so an empty result alone does not prove
        // that the document exists.
        return d ? d->value(key).toStringList() : QStringList();
    }
    // An account document with room lists, for a uid that needs no sign-in.
    void addUser(const QString& uid, const QStringList& joined = {}, const QStringList& created = {},
                 const QString& name = {})
    {
        setDoc("users/" + uid, {{"uid", uid},
                                {"username", name.isEmpty() ? "user " + uid : name},
                                {"studentspeciality", "رياضيات"},
                                {"joinedRooms", list(joined)},
                                {"createdRooms", list(created)}});
    }
    QList<cloud::ValueMap> all(const QString& collection)
    {
        QList<cloud::ValueMap> out;
        const cloud::QuerySnapshot snap = cloud::blockingWait(cloud::firestore()->collection(collection).get());
        for (const auto& d : snap.docs())
            out.append(d.data());
        return out;
    }
    // Notifications by target uid.
    QStringList notifiedTargets()
    {
        QStringList out;
        for (const auto& n : all("notifications"))
            out << n.value("targetUserUid").toString();
        // Sorted so that a comparison does not depend on the order the store returns; a user
        // notified twice stays in the list twice.
        out.sort();
        return out;
    }

    QString pictureFile(const QString& name = QStringLiteral("pic.png"))
    {
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = scratch.filePath(name);
        image.save(path, "PNG");
        return path;
    }
    QString junkFile(const QString& name = QStringLiteral("junk.png"))
    {
        const QString path = scratch.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // The name ends in .png but the bytes are no image, so only reading the content can tell.
        // The file is closed, and its text flushed, when f goes out of scope.
        f.write("not a picture");
        return path;
    }

    template <typename T>
    T wait(QCoro::Task<T> task)
    {
        return cloud::blockingWait(std::move(task));
    }
    void wait(QCoro::Task<> task) { cloud::blockingWait(std::move(task)); }

    // The code of the failure the task ends with, or "" when it succeeds.
    template <typename Task>
    QString failureCode(Task task)
    {
        // A cloud::Error gives its code; another std::exception gives its message, so an
        // unexpected failure shows up in the comparison instead of passing for the expected code.
        try {
            cloud::blockingWait(std::move(task));
        } catch (const cloud::Error& e) {
            return e.code();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    QString me;
    velnor::LogCapture log;
};
