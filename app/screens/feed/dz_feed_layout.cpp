/*
 * Builds the feed one position at a time, placing an ad or a promotion where one is due and
 * otherwise the next post. The kind placed in the first ad slot decides the second, while
 * PromoPicker separately remembers the course of each promotion position.
 */
#include "screens/feed/dz_feed_layout.h"

namespace dz_feed {

namespace {

QString firstSlotKind(const LayoutInput& in)
{
    if (in.showSquareAdFirst && in.squareAd)
        return QStringLiteral("square");
    if (in.videoAd)
        return QStringLiteral("video");
    return {};
}

// With both ads available the first slot is always filled, so a video at 4 gives a square at 10
// and the reverse.
QString secondSlotKind(const LayoutInput& in, const QString& lastAdKind)
{
    if (!(in.squareAd && in.videoAd))
        return {};
    if (lastAdKind == QLatin1String("video"))
        return QStringLiteral("square");
    if (lastAdKind == QLatin1String("square"))
        return QStringLiteral("video");
    return {};
}

LayoutItem adItem(const QString& kind)
{
    return {kind == QLatin1String("square") ? ItemKind::SquareAd : ItemKind::VideoAd, -1};
}

} // namespace

Layout narrowLayout(const LayoutInput& in)
{
    Layout out;
    out.lastAdKind = in.lastAdKind;
    out.items.append({ItemKind::Banner, -1});
    out.items.append({ItemKind::Prompt, -1});
    const bool anyAd = in.squareAd || in.videoAd;
    int next = 0;   // the next post to place
    while (next < in.postCount) {
        // The position is the number of items so far, so each append moves it on. With 20 posts,
        // courses and no ads, positions 2 to 13 hold posts 0 to 11, and 14 a promotion.
        const int p = int(out.items.size());
        if (p == kFirstAdSlot) {
            const QString kind = firstSlotKind(in);
            if (!kind.isEmpty()) {
                out.lastAdKind = kind;
                out.items.append(adItem(kind));
                continue;
            }
        } else if (p == kSecondAdSlot) {
            const QString kind = secondSlotKind(in, out.lastAdKind);
            if (!kind.isEmpty()) {
                out.items.append(adItem(kind));
                continue;
            }
        } else if (p % 15 == 14 && in.promoCount > 0 && p < in.postCount && (p != 14 || !anyAd)) {
            out.items.append({ItemKind::Promotion, -1});
            continue;
        }
        out.items.append({ItemKind::Post, next++});
    }
    out.items.append({ItemKind::Loading, -1});
    return out;
}

int PromoPicker::courseFor(int position, int promoCount)
{
    if (promoCount <= 0)
        return -1;
    // Reduced again because the course count may have shrunk: course 4 of 5 becomes 1 of 3.
    if (const auto it = m_slots.constFind(position); it != m_slots.constEnd())
        return it.value() % promoCount;
    const int course = m_next % promoCount;
    m_slots.insert(position, course);
    m_next = (m_next + 1) % promoCount;
    return course;
}

} // namespace dz_feed
