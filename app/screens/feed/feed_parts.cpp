/*
 * Reads one feed page, either through a reader handed in or straight from the query, and builds
 * two small widgets for sponsored cards. tryReadPage() wraps readPage() and turns a thrown failure
 * into text, so its callers test PageRead::failure instead of catching. Both widgets come back
 * without a parent, so the caller has to put them in a layout that takes them over.
 */
#include "screens/feed/feed_parts.h"

#include "cloud/app.h"
#include "cloud/core/settings.h"
#include "common/spawn.h"
#include "toolkit/network_image.h"
#include "toolkit/theme.h"

#include <QFrame>

namespace feed_parts {

QCoro::Task<cloud::QuerySnapshot> readPage(PageReader reader, cloud::Query query)
{
    // The reader is a copy, so a test that swaps it meanwhile leaves this read whole.
    if (reader) {
        QCoro::Task<cloud::QuerySnapshot> task = reader(std::move(query));
        cloud::QuerySnapshot page = co_await std::move(task);
        co_return page;
    }
    QCoro::Task<cloud::QuerySnapshot> task = query.get();
    cloud::QuerySnapshot page = co_await std::move(task);
    co_return page;
}

QCoro::Task<PageRead> tryReadPage(PageReader reader, cloud::Query query)
{
    // On a failure `page` keeps its default value, so look at `failure` before reading anything
    // into an empty page.
    PageRead result;
    try {
        QCoro::Task<cloud::QuerySnapshot> read = readPage(std::move(reader), std::move(query));
        result.page = co_await std::move(read);
    } catch (const std::exception&) {
        // The text has to be taken inside the handler, where the exception is still the current
        // one.
        result.failure = velnor::currentExceptionText();
    }
    co_return result;
}

QFrame* rule()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    // The colour is written into the style sheet once, so a line already built does not follow a
    // later theme change.
    line->setStyleSheet(QStringLiteral("background: %1;").arg(toolkit::theme().hint.name()));
    return line;
}

QWidget* sponsorAvatar()
{
    auto* avatar = new toolkit::NetworkImage(cloud::settings().value(QStringLiteral("ads/squareAvatarUrl")));
    avatar->setCircle(true);
    avatar->setFit(toolkit::NetworkImage::Fit::Cover);
    avatar->setFixedSize(40, 40);
    return avatar;
}

} // namespace feed_parts
