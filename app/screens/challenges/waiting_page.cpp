/*
 * Shows a drawn backdrop with a spinner while an opponent is sought, then moves on to the question
 * screen. The constructor lays out the picture and, for a variant with advertising, two slots, and
 * starts the MatchSearch last. Its paired signal leads to openRound, which picks the question
 * screen by language and hands it to the navigator. Each resize runs placeAds again to choose
 * which slot is visible. SearchPicture only paints; the spinner and texts are child widgets lying
 * on top of it.
 */
#include "screens/challenges/waiting_page.h"

#include "cloud/app.h"
#include "cloud/core/error.h"
#include "utils/session.h"
#include "widgets/ads/ad_container_banner_web.h"
#include "widgets/ads/ad_container_side_bar_web.h"
#include "screens/challenges/question_screen.h"
#include "screens/challengesfr/question_screenfr.h"
#include "toolkit/navigator.h"
#include "toolkit/progress_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace duel {

// The search is given m_uid because the parameter has been moved from by then. This relies on
// m_uid being declared before m_search in the class, as members are initialised in declaration
// order.
WaitingPage::WaitingPage(const DuelVariant& variant, QString uid, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_variant(variant)
    , m_uid(std::move(uid))
    , m_search(new MatchSearch(m_uid, this))
{
    setRightToLeft(variant.rightToLeft);
    setTitle(variant.waitingTitle);

    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* main = new QWidget;
    auto* mainColumn = new QVBoxLayout(main);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    // A variant without advertising leaves both slot pointers null, which placeAds relies on.
    if (variant.hasAds) {
        m_banner = new QWidget;
        m_banner->setObjectName(QStringLiteral("adSlotBanner"));
        mainColumn->addWidget(m_banner);
    }
    auto* picture = new SearchPicture(variant.french);
    picture->setObjectName(QStringLiteral("searchPicture"));
    auto* centre = new QVBoxLayout(picture);
    centre->setAlignment(Qt::AlignCenter);
    auto* spinner = new toolkit::CircularProgressIndicator(picture);
    spinner->setColor(Qt::white);
    centre->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* searching = new QLabel(variant.searching);
    searching->setObjectName(QStringLiteral("searchingLabel"));
    searching->setStyleSheet(QStringLiteral("color: white; font-size: 24px; font-weight: bold;"));
    searching->setAlignment(Qt::AlignCenter);
    centre->addWidget(searching);
    auto* usually = new QLabel(variant.usuallyUnderAMinute);
    usually->setStyleSheet(QStringLiteral("color: white;"));
    usually->setAlignment(Qt::AlignCenter);
    usually->setWordWrap(true);
    usually->setMinimumWidth(320);
    centre->addWidget(usually);
    mainColumn->addWidget(picture, 1);
    // The stretch factors 3 and 1 share the width while the side bar is visible: of 1200 pixels,
    // about 900 go to the main part and 300 to the bar. A hidden bar takes no room.
    row->addWidget(main, 3);
    if (variant.hasAds) {
        m_sidebar = new QWidget;
        m_sidebar->setObjectName(QStringLiteral("adSlotSidebar"));
        row->addWidget(m_sidebar, 1);
    }
    setBody(body);
    if (variant.hasAds) {
        // The shared advertising manager exists only while somebody is signed in.
        std::shared_ptr<AdManager> manager;
        // A cloud::Error here leaves the manager null, which skips the two containers but not the
        // search further down.
        try {
            manager = session().adManager();
        } catch (const cloud::Error&) {
        }
        if (manager) {
            auto* bannerColumn = new QVBoxLayout(m_banner);
            bannerColumn->setContentsMargins(0, 0, 0, 0);
            bannerColumn->addWidget(new AdContainerBannerWeb(QStringLiteral("webbanner"), manager));
            auto* sideColumn = new QVBoxLayout(m_sidebar);
            sideColumn->setContentsMargins(0, 0, 0, 0);
            sideColumn->addWidget(new AdContainerSideBARWeb(QStringLiteral("sidebar"), manager));
        }
    }
    placeAds();

    // Connected before the start, so that a pairing announced during start would not be missed.
    connect(m_search, &MatchSearch::paired, this, &WaitingPage::openRound);
    m_search->start();
}

void WaitingPage::resizeEvent(QResizeEvent* event)
{
    toolkit::Scaffold::resizeEvent(event);
    placeAds();
}

// Testing the side bar alone is enough, because both slots are created under the same condition.
// At a width of 599 the banner shows, at 600 the side bar.
void WaitingPage::placeAds()
{
    if (!m_sidebar)
        return;
    const bool wide = width() >= 600;
    m_sidebar->setVisible(wide);
    m_banner->setVisible(!wide);
}

// The navigator is looked up before the question screen is created, so returning early leaves no
// widget without an owner.
void WaitingPage::openRound(const QString& opponent)
{
    toolkit::Navigator* nav = toolkit::Navigator::of(this);
    if (!nav)
        return;
    QWidget* round = m_variant.french ? static_cast<QWidget*>(new QuestionScreenfr(m_uid, opponent))
                                      : static_cast<QWidget*>(new QuestionScreen(m_uid, opponent));
    // pushReplacement acts on the top page. If another page lies over this one, replacing would
    // remove that page instead, so the round is pushed on top.
    if (nav->top() == this)
        nav->pushReplacement(round);
    else
        nav->push(round);
}

SearchPicture::SearchPicture(bool french, QWidget* parent) : QWidget(parent), m_french(french)
{
    setMinimumSize(240, 240);
}

void SearchPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QLinearGradient bg(r.topLeft(), r.bottomRight());
    if (m_french) {
        bg.setColorAt(0, QColor(0x00, 0x23, 0x95));
        bg.setColorAt(1, QColor(0x6a, 0x11, 0x2a));
    } else {
        bg.setColorAt(0, QColor(0x0b, 0x1d, 0x3a));
        bg.setColorAt(1, QColor(0x0f, 0x5d, 0x4a));
    }
    p.fillRect(r, bg);
    // Two facing silhouettes (head and shoulders) at the sides.
    const qreal unit = std::min(r.width(), r.height()) / 6;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    // Sizes follow the shorter side, positions the full width and height. In a picture of 600 by
    // 480, unit is 80, the figures stand at x 108 and 492 and base is 408. The head is centred at
    // y 224 with radius 56, so it ends at 280, just above the shoulders, which peak at 288.
    for (const qreal cx : {r.width() * 0.18, r.width() * 0.82}) {
        const qreal base = r.height() * 0.85;
        p.drawEllipse(QPointF(cx, base - 2.3 * unit), unit * 0.7, unit * 0.7);
        QPainterPath body;
        body.moveTo(cx - 1.3 * unit, base);
        body.quadTo(cx - 1.2 * unit, base - 1.5 * unit, cx, base - 1.5 * unit);
        body.quadTo(cx + 1.2 * unit, base - 1.5 * unit, cx + 1.3 * unit, base);
        body.closeSubpath();
        p.drawPath(body);
    }
    // A lightning bolt between them.
    QPainterPath bolt;
    // The bolt reaches 1.2 units above and below this point. A unit is at most a sixth of the
    // height, so the tip stays within 95 percent of it; at 600 by 480 it runs from y 264 to 456.
    const QPointF c(r.width() / 2, r.height() * 0.75);
    bolt.moveTo(c + QPointF(0.2 * unit, -1.2 * unit));
    bolt.lineTo(c + QPointF(-0.4 * unit, 0.1 * unit));
    bolt.lineTo(c + QPointF(0.05 * unit, 0.1 * unit));
    bolt.lineTo(c + QPointF(-0.2 * unit, 1.2 * unit));
    bolt.lineTo(c + QPointF(0.45 * unit, -0.2 * unit));
    bolt.lineTo(c + QPointF(0.0, -0.2 * unit));
    bolt.closeSubpath();
    p.setBrush(QColor(255, 200, 60, 90));
    p.drawPath(bolt);
}

} // namespace duel
