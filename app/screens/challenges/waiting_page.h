#pragma once
// The waiting screen of both variants: our search picture with a spinner and
// two lines while MatchSearch looks for an opponent; when paired it replaces
// itself with the question screen. Closing it ends the search.
//
// The Arabic screen shows the advertising side bar at 600 logical pixels and
// wider, and the banner above the search view below that ("adSlotSidebar" and
// "adSlotBanner"); both stay empty while nobody is signed in.
#include "screens/challenges/duel_variant.h"
#include "services/match_search.h"
#include "toolkit/scaffold.h"

namespace duel {

class WaitingPage : public toolkit::Scaffold {
    Q_OBJECT
public:
    WaitingPage(const DuelVariant& variant, QString uid, QWidget* parent = nullptr);

    MatchSearch* search() const { return m_search; }
    QWidget* sidebarSlot() const { return m_sidebar; }
    QWidget* bannerSlot() const { return m_banner; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void openRound(const QString& opponent);
    void placeAds();

    const DuelVariant& m_variant;
    QString m_uid;
    MatchSearch* m_search;
    QWidget* m_sidebar = nullptr;
    QWidget* m_banner = nullptr;
};

// Our drawn backdrop of the waiting screens: a night-blue field with two
// facing silhouettes and a lightning bolt between them; the French one in
// the colours of its flag.
class SearchPicture : public QWidget {
    Q_OBJECT
public:
    explicit SearchPicture(bool french, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_french;
};

} // namespace duel
