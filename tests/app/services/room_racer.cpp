// room_racer PROJECT COUNTRY ROOM_ID ROLE ROUNDS UID...
// Races the membership writes of one room from a process of its own, with its
// own store connection:
//   ROLE "request": each UID joins, cancels and joins again, ROUNDS times;
//   ROLE "owner:<uid>": the owner accepts (even rounds) or rejects (odd rounds)
//   the request of each UID, ROUNDS times.
// Transactions that give up after their retries are counted, not fatal.
// Prints "done <failures>" and exits 0; 1 on any other failure.
#include "cloud/app.h"
#include "cloud/core/wait.h"
#include "services/study_room_service.h"

#include <QApplication>
#include <cstdio>

namespace {

template <typename Task>
void attempt(Task task, int& failures)
{
    try {
        cloud::blockingWait(std::move(task));
    } catch (const cloud::Error& e) {
        if (e.code() != QLatin1String("aborted"))
            throw;
        ++failures;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 7)
        return 2;
    try {
        cloud::Settings settings;
        settings.projectDir = args[1];
        cloud::blockingWait(cloud::initializeApp(settings));
        const QString country = args[2];
        const qint64 roomId = args[3].toLongLong();
        const QString role = args[4];
        const int rounds = args[5].toInt();
        const QStringList uids = args.mid(6);
        int failures = 0;
        for (int round = 0; round < rounds; ++round) {
            for (const QString& uid : uids) {
                if (role == QLatin1String("request")) {
                    StudyRoomService service(cloud::firestore(), uid, country);
                    attempt(service.joinRoom(roomId), failures);
                    attempt(service.cancelJoinRequest(roomId), failures);
                    attempt(service.cancelJoinRequest(roomId), failures);
                    attempt(service.joinRoom(roomId), failures);
                } else {
                    StudyRoomService owner(cloud::firestore(), role.section(QLatin1Char(':'), 1), country);
                    if (round % 2 == 0)
                        attempt(owner.acceptJoinRequest(roomId, uid), failures);
                    else
                        attempt(owner.rejectJoinRequest(roomId, uid), failures);
                }
            }
        }
        std::printf("done %d\n", failures);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
