/*
 * Shows one author's posts through a live query. The page starts on a spinner in a two-widget
 * stack; each snapshot then replaces the whole list, brings it to the front and emits
 * postsChanged. An error takes the same route with an empty list, so the spinner goes away in
 * either case.
 */
#include "screens/profile/my_posts_page.h"

#include "cloud/app.h"
#include "cloud/auth/auth.h"
#include "cloud/core/error.h"
#include "cloud/firestore/firestore.h"
#include "common/log.h"
#include "services/profile_service.h"
#include "toolkit/progress_indicator.h"
#include "utils/utils.h"
#include "widgets/post_card_list.h"

#include <QStackedLayout>
#include <QVBoxLayout>

// The list reads m_country because the parameter has already been moved from; this relies on
// m_country being declared before m_list.
MyPostsPage::MyPostsPage(QString uid, QString country, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_uid(std::move(uid))
    , m_country(std::move(country))
    , m_list(new PostCardList(signedInUidOrEmpty(), m_country))
{
    setObjectName(QStringLiteral("MyPostsPage"));
    setTitle(m_uid == signedInUidOrEmpty() ? QStringLiteral("My Posts") : QStringLiteral(" Posts"));
    m_list->setCardSpacing(15);

    auto* body = new QWidget;
    auto* stack = new QStackedLayout(body);
    m_waiting = new QWidget;
    auto* waitingLayout = new QStackedLayout(m_waiting);
    auto* indicator = new toolkit::CircularProgressIndicator;
    auto* centre = new QWidget;
    auto* centreLayout = new QVBoxLayout(centre);
    centreLayout->addWidget(indicator, 0, Qt::AlignCenter);
    waitingLayout->addWidget(centre);
    // The first widget added becomes the current one, so the spinner must go in before the list.
    stack->addWidget(m_waiting);
    stack->addWidget(m_list);
    setBody(body);

    const cloud::Query query = profile_service::postsByNewestFirst(m_uid);
    // The listener ends with the page (its registration is a member, and the
    // page is the callbacks' context).
    m_listener = query.snapshots(
        this,
        [this, stack](const cloud::QuerySnapshot& snapshot) {
            // Collected afresh from the whole snapshot, so a post that has left the result also
            // leaves the list.
            QList<cloud::ValueMap> posts;
            for (const cloud::DocumentSnapshot& doc : snapshot.docs())
                posts.append(doc.data());
            // Set before the signal, so a receiver of postsChanged already finds hasFirstResult()
            // true.
            m_loaded = true;
            stack->setCurrentWidget(m_list);
            m_list->setPosts(std::move(posts));
            Q_EMIT postsChanged();
        },
        [this, stack](const cloud::Error& error) {
            velnor::logLine(QStringLiteral("Error listening to posts: ") + error.text());
            m_loaded = true;
            stack->setCurrentWidget(m_list);
            m_list->setPosts({});
            Q_EMIT postsChanged();
        });
}
