#pragma once
// The narrow Algerian feed's positions: which fixed item or which loaded post
// each list position shows. One pure function of what the list knows, so a
// rebuilt row shows what it showed and every loaded post appears once.
#include <QList>
#include <QMap>
#include <QString>

namespace dz_feed {

enum class ItemKind { Banner, Prompt, SquareAd, VideoAd, Promotion, Post, Loading };

struct LayoutItem {
    ItemKind kind = ItemKind::Post;
    int post = -1;   // index into the loaded posts, for Post
};

struct LayoutInput {
    int postCount = 0;
    bool squareAd = false;          // Session::squareAdAvailable
    bool videoAd = false;           // Session::videoAdAvailable
    bool showSquareAdFirst = false;
    QString lastAdKind;             // "square", "video" or empty
    int promoCount = 0;             // courses in the promotion list
};

struct Layout {
    QList<LayoutItem> items;   // one per position; the last one is Loading
    QString lastAdKind;        // the kind the first ad slot placed, or the input's
};

inline constexpr int kFirstAdSlot = 4;
inline constexpr int kSecondAdSlot = 10;

// Banner and prompt always stand; ad slots and promotions stand only with a
// post still to follow them; a promotion at p (p % 15 == 14) is due while p is
// below the post count, at 14 only without ads, and never without courses.
Layout narrowLayout(const LayoutInput& in);

// Gives each promotion position a course, in turn, the first time it is asked
// for; the same course every time after. -1 when there are no courses.
class PromoPicker {
public:
    int courseFor(int position, int promoCount);
    const QMap<int, int>& assigned() const { return m_slots; }

private:
    QMap<int, int> m_slots;   // position -> course index
    int m_next = 0;
};

} // namespace dz_feed
