/*
 * Lists the posts saved by the signed-in user, read once after the page is created. The
 * constructor puts up the list and queues fetchSavedPosts, which starts a coroutine if someone is
 * signed in. The coroutine hands the posts to the list and emits postsLoaded.
 */
#include "screens/profile/saved_post_screen.h"

#include "cloud/app.h"
#include "cloud/auth/auth.h"
#include "common/log.h"
#include "common/spawn.h"
#include "resources/firestore_methods.h"
#include "utils/utils.h"
#include "widgets/post_card_list.h"

#include <QPointer>

namespace {

// After a velnor::Error it logs, shows a snack bar if the page still exists, and carries on with
// an empty list, so postsLoaded does not by itself mean success. Other exceptions leave the
// coroutine.
QCoro::Task<> fetchSaved(QPointer<SavedPostScreen> screen, QString uid)
{
    QList<cloud::ValueMap> posts;
    try {
        const FireStoreMethods methods;
        posts = co_await methods.getSavedPosts(uid);
    } catch (const velnor::Error& e) {
        velnor::logLine(QStringLiteral("Error loading saved posts: ") + e.text());
        if (screen)
            showSnackBar(screen, failureText(e, screen.data()));
    }
    if (!screen)
        co_return;
    screen->list()->setPosts(std::move(posts));
    Q_EMIT screen->postsLoaded();
}

} // namespace

SavedPostScreen::SavedPostScreen(QString country, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_country(std::move(country))
    , m_list(new PostCardList(signedInUidOrEmpty(), m_country))
{
    setObjectName(QStringLiteral("SavedPostScreen"));
    setTitle(QStringLiteral("Saved Posts"));
    setBody(m_list);
    // Read once the page is on its way to the screen.
    QPointer<SavedPostScreen> self(this);
    QMetaObject::invokeMethod(this, [self] {
        if (self)
            self->fetchSavedPosts();
    }, Qt::QueuedConnection);
}

void SavedPostScreen::fetchSavedPosts()
{
    const QString uid = signedInUidOrEmpty();
    // With nobody signed in no read is started and postsLoaded is not emitted.
    if (uid.isEmpty())
        return;
    velnor::spawn(fetchSaved(QPointer<SavedPostScreen>(this), uid), QStringLiteral("Error fetching saved posts"));
}
