/*
 * Sets up the shared edition feed page for France: the "FR" edition, the French post list and a
 * drawer with three information pages. It also makes the French composer for the base class.
 */
#include "screens/feed/feed_screen_fr.h"

#include "screens/feed/infinite_scroll_list_view.h"
#include "screens/feed/post_screen_fr.h"
#include "screens/info/about.h"
#include "screens/info/privacy.h"
#include "screens/info/terms.h"

// The edition is fixed to "FR" here, whatever countryCode the caller passes beside it.
FeedScreenFR::FeedScreenFR(QString countryCode, QString uid, QString username, QString userType, qint64 year,
                           QWidget* parent)
    : EditionFeedScreen(QStringLiteral("FR"), std::move(countryCode), std::move(uid), std::move(username),
                        std::move(userType), year, new InfiniteScrollListViewFR,
                        {
                            {QStringLiteral("About Us"), FeedDrawer::pushes<About>()},
                            {QStringLiteral("Terms of Service"), FeedDrawer::pushes<Terms>()},
                            {QStringLiteral(" Privacy Policy"), FeedDrawer::pushes<Privacy>()},
                        },
                        parent)
{
    setObjectName(QStringLiteral("FeedScreenFR"));
}

QWidget* FeedScreenFR::makeComposer() const
{
    // Each call makes a new composer without a parent, so the caller must take it over.
    return new PostScreenFR(m_uid, m_username, m_userType, m_year);
}
