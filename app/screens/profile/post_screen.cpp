/*
 * Reads one post a single time and shows it as a card in a scroll area. The constructor puts up an
 * empty body and queues the load; the coroutine then runs the query and hands its documents to
 * showPosts. That method keeps all of them but makes a card for the first only. The loaded signal
 * follows a successful read, even one without a match.
 */
#include "screens/profile/post_screen.h"

#include "cloud/firestore/firestore.h"
#include "common/log.h"
#include "common/spawn.h"
#include "services/feed_service.h"
#include "utils/session.h"
#include "utils/utils.h"
#include "widgets/post_card.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

// The class names this struct a friend, which lets the coroutine call the private showPosts. Both
// parameters are taken by value, so they stay valid across the await.
struct SinglePostLoad {
    static QCoro::Task<> run(QPointer<postcommentsscreen> screen, QString postId)
    {
        QList<cloud::ValueMap> posts;
        try {
            const cloud::Query query = feed_service::postsWithId(postId);
            const cloud::QuerySnapshot snapshot = co_await query.get();
            for (const cloud::DocumentSnapshot& doc : snapshot.docs())
                posts.append(doc.data());
        } catch (const std::exception&) {
            // The page stays empty.
            velnor::logLine(QStringLiteral("Error loading post: ") + velnor::currentExceptionText());
            // Leaves before showPosts, so after a failed read isLoaded() stays false and loaded is
            // not emitted.
            co_return;
        }
        // The page may have been destroyed during the await; the QPointer is null then.
        if (screen)
            screen->showPosts(std::move(posts));
    }
};

postcommentsscreen::postcommentsscreen(QString country, QString postId, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_country(std::move(country))
    , m_postId(std::move(postId))
{
    setObjectName(QStringLiteral("postcommentsscreen"));
    setTitle(QStringLiteral("Post"));
    setBody(new QWidget);
    QPointer<postcommentsscreen> self(this);
    // Queued, so the load starts from the event loop and the creator of the page can connect to
    // loaded first.
    QMetaObject::invokeMethod(this, [self] {
        if (self)
            velnor::spawn(SinglePostLoad::run(self, self->m_postId), QStringLiteral("Error loading post"));
    }, Qt::QueuedConnection);
}

void postcommentsscreen::showPosts(QList<cloud::ValueMap> posts)
{
    m_posts = std::move(posts);
    m_loaded = true;
    if (!m_posts.isEmpty()) {
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        m_card = new PostCard(m_posts.first(), signedInUidOrEmpty(), m_country, session().following());
        layout->addWidget(m_card);
        // The stretch takes up spare height, which keeps a short card at the top.
        layout->addStretch(1);
        auto* scroll = new QScrollArea;
        scroll->setWidget(column);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        setBody(scroll);
    }
    Q_EMIT loaded();
}
