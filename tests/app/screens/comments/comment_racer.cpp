// comment_racer PROJECT POST_ID UID ROUNDS LIKE_PATH
// From a process of its own, with its own store connection: sends ROUNDS
// comments on the post as UID, and likes the message at LIKE_PATH once.
// Transactions that give up after their retries are counted, not fatal.
// Prints "done <sent> <failures>" and exits 0; 1 on any other failure.
#include "cloud/app.h"
#include "cloud/core/wait.h"
#include "services/comment_service.h"
#include "utils/session.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6)
        return 2;
    try {
        cloud::Settings settings;
        settings.projectDir = args[1];
        cloud::blockingWait(cloud::initializeApp(settings));
        const QString uid = args[3];
        session().setUsername(uid);
        CommentService service(cloud::firestore(), args[2]);
        int sent = 0;
        int failures = 0;
        const int rounds = args[4].toInt();
        for (int round = 0; round <= rounds; ++round) {
            try {
                if (round == rounds) {
                    cloud::blockingWait(service.toggleLike(args[5], uid, false));
                } else {
                    CommentDraft draft{QStringLiteral("round %1").arg(round), {}, {}};
                    cloud::blockingWait(service.postComment(uid, draft, std::nullopt));
                    ++sent;
                }
            } catch (const cloud::Error& e) {
                if (e.code() != QLatin1String("aborted"))
                    throw;
                ++failures;
            }
        }
        std::printf("done %d %d\n", sent, failures);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
