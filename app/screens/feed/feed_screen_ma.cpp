/*
 * Sets up the shared edition feed page for Morocco: the "MA" edition, the Moroccan post list and a
 * drawer with four information pages and a how-to video. It also makes the Moroccan composer for
 * the base class.
 */
#include "screens/feed/feed_screen_ma.h"

#include "screens/feed/infinite_scroll_list_view.h"
#include "screens/feed/post_screen_ma.h"
#include "screens/info/about.h"
#include "screens/info/help.h"
#include "screens/info/privacy.h"
#include "screens/info/terms.h"

// The edition is fixed to "MA" here, whatever countryCode holds. The last drawer entry pushes no
// page: it starts the video and ignores the widget it is given.
FeedScreenMA::FeedScreenMA(QString countryCode, QString uid, QString username, QString userType, qint64 year,
                           QWidget* parent)
    : EditionFeedScreen(QStringLiteral("MA"), std::move(countryCode), std::move(uid), std::move(username),
                        std::move(userType), year, new InfiniteScrollListViewMA,
                        {
                            {QStringLiteral("About Us | من نحن؟"), FeedDrawer::pushes<About>()},
                            {QStringLiteral("Terms of Service | الشروط و الاحكام "), FeedDrawer::pushes<Terms>()},
                            {QStringLiteral(" Privacy Policy | سياسة الخصوصية"), FeedDrawer::pushes<Privacy>()},
                            {QStringLiteral(" Help Center | مركز المساعدة"), FeedDrawer::pushes<Help>()},
                            {QStringLiteral("طريقة استخدام التطبيق"), [](QWidget*) { launchHowToUseVideo(); }},
                        },
                        parent)
{
    setObjectName(QStringLiteral("FeedScreenMA"));
}

QWidget* FeedScreenMA::makeComposer() const
{
    // Each call makes a new composer without a parent, so the caller must take it over.
    return new PostScreenMA(m_uid, m_username, m_userType, m_year);
}
