#pragma once
// Small pieces the feed's lists and composers share.
#include "cloud/firestore/firestore.h"

#include <QString>
#include <functional>
#include <optional>

class QFrame;
class QWidget;

namespace feed_parts {

// Reads one page of a query; the lists let tests put their own in place.
using PageReader = std::function<QCoro::Task<cloud::QuerySnapshot>(cloud::Query)>;

// One page through `reader` when it is set, else from the store.
QCoro::Task<cloud::QuerySnapshot> readPage(PageReader reader, cloud::Query query);

// A page read by readPage(), or the text of the failure that stopped it.
struct PageRead {
    cloud::QuerySnapshot page;
    std::optional<QString> failure;
};
QCoro::Task<PageRead> tryReadPage(PageReader reader, cloud::Query query);


// A one-pixel line in the theme's hint colour, above and below a sponsored card.
QFrame* rule();

// The round 40 x 40 advertiser picture at the head of a sponsored card.
QWidget* sponsorAvatar();

} // namespace feed_parts
