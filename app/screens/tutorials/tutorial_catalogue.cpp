/*
 * Loads the courses a student has not joined and shows them in sections by plan. The constructor
 * of CatalogueBody builds the buttons and a progress indicator inside m_area, then starts
 * refreshTutorials(), which fetches the courses, has arrange() filter and order them, and replaces
 * the indicator with an error label or with the cards from showTutorials(). loaded() follows in
 * both cases. CourseGrid does not scroll, so it works out its height from its width and claims it
 * as a minimum, leaving the scrolling to the page around it.
 */
#include "screens/tutorials/tutorial_catalogue.h"

#include "cloud/app.h"
#include "cloud/auth/auth.h"
#include "common/log.h"
#include "common/spawn.h"
#include "screens/tutorials/my_tutorial_screen.h"
#include "screens/tutorials/tutorial_cards.h"
#include "screens/tutorials/tutorial_details_screen.h"
#include "screens/wallet/wallet_screen.h"
#include "toolkit/navigator.h"
#include "toolkit/with_navigator.h"
#include "toolkit/progress_indicator.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <random>

namespace catalogue {

// Sorts into three buckets and shuffles each by itself, so the order within a section changes from
// call to call while the sections keep their order. An Unknown plan goes into no bucket and is
// dropped; showTutorials() relies on that.
QList<Tutorial> arrange(const QList<Tutorial>& courses, const QString& uid)
{
    QList<Tutorial> excellence, priority, normal;
    for (const Tutorial& t : courses) {
        if (t.hasMember(uid))
            continue;
        switch (t.plan()) {
        case CoursePlan::Excellence: excellence << t; break;
        case CoursePlan::Priority: priority << t; break;
        case CoursePlan::Normal: normal << t; break;
        case CoursePlan::Unknown: break;
        }
    }
    std::mt19937 random(QRandomGenerator::global()->generate());
    for (QList<Tutorial>* bucket : {&excellence, &priority, &normal})
        std::shuffle(bucket->begin(), bucket->end(), random);
    return excellence + priority + normal;
}

// Whole cells that fit, by integer division: 700 / 350 gives 2, and 300 / 350 gives 0, raised to
// 1. The guard keeps a cell width of 0 from dividing by zero.
int gridColumns(int width, int cellWidth)
{
    if (cellWidth <= 0)
        return 1;
    return std::max(1, width / cellWidth);
}

} // namespace catalogue

CourseGrid::CourseGrid(int cellWidth, QWidget* parent)
    : QWidget(parent)
    , m_cellWidth(cellWidth)
{
    setObjectName(QStringLiteral("CourseGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// A height above 0 is what switches columnsFor() and cellSize() to tiles of fixed height; maxWidth
// then acts as an upper limit, while the plain constructor's cellWidth decides how many cells fit.
CourseGrid* CourseGrid::withMaxExtent(int maxWidth, int height, int spacing, QWidget* parent)
{
    auto* grid = new CourseGrid(maxWidth, parent);
    grid->m_fixedHeight = height;
    grid->m_spacing = spacing;
    return grid;
}

int CourseGrid::columnsFor(int width) const
{
    // Rounding up keeps the tiles within the limit: at width 700, limit 200 and spacing 10, 700 /
    // 210 is 3.33, so 4 columns of (700 - 30) / 4 = 167.5 each. Rounding down would give 3 tiles
    // of about 227.
    if (m_fixedHeight > 0)
        return std::max(1, int(std::ceil(double(width) / (m_cellWidth + m_spacing))));
    return catalogue::gridColumns(width, m_cellWidth);
}

// setParent() hides a widget, hence the show(). The card gets its place in resizeEvent(); here the
// layout is only told that the wanted height may have changed.
void CourseGrid::addCard(QWidget* card)
{
    card->setParent(this);
    m_cards << card;
    card->show();
    updateGeometry();
}

// One size for all cells, shared by heightForWidth() and resizeEvent() so that the claimed height
// and the placed cards agree. The gaps come out of the cells: at width 720 and cell width 350
// there are 2 columns of (720 - 10) / 2 = 355, at least 473.3 high.
QSizeF CourseGrid::cellSize(int width) const
{
    const int cols = columnsFor(width);
    const double cellWidth = std::max(1.0, (width - double(m_spacing) * (cols - 1)) / cols);
    if (m_fixedHeight > 0)
        return QSizeF(cellWidth, m_fixedHeight);
    // Three quarters as wide as high, unless a card needs more height at that
    // width: its parts are then laid out one under another instead of over
    // each other.
    double height = cellWidth * 4 / 3;
    // The neediest card sets the height for the whole grid, so the rows stay even. Each card is
    // asked at the truncated width, the same one resizeEvent() gives it.
    for (const QWidget* card : m_cards) {
        const int needed = card->hasHeightForWidth() ? card->heightForWidth(int(cellWidth)) : card->sizeHint().height();
        height = std::max({height, double(needed), double(card->minimumSizeHint().height())});
    }
    return QSizeF(cellWidth, height);
}

int CourseGrid::heightForWidth(int width) const
{
    if (m_cards.isEmpty())
        return 0;
    const int cols = columnsFor(width);
    // Rounds up to whole rows: 5 cards in 2 columns need (5 + 1) / 2 = 3 rows, with 2 gaps between
    // them.
    const int rows = int((m_cards.size() + cols - 1) / cols);
    return int(std::ceil(rows * cellSize(width).height() + double(m_spacing) * (rows - 1)));
}

QSize CourseGrid::sizeHint() const
{
    const int w = width() > 0 ? width() : 700;
    return QSize(w, heightForWidth(w));
}

void CourseGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int cols = columns();
    const QSizeF cell = cellSize(width());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < m_cards.size(); ++i) {
        const int row = i / cols;
        const int col = i % cols;
        const double x = col * (cell.width() + m_spacing);
        const double y = row * (cell.height() + m_spacing);
        QRect r(int(x), int(y), int(cell.width()), int(cell.height()));
        // Mirrors the cell so that the first card sits at the right edge. QRect::right() is the
        // last pixel inside, hence the - 1: at width 720 a cell of 355 at x 0 ends at 354 and
        // moves to 720 - 354 - 1 = 365.
        if (rtl)
            r.moveLeft(width() - r.right() - 1);
        m_cards[i]->setGeometry(r);
    }
    // Without this minimum the layout around the grid could squeeze the cards. Setting it may
    // cause another resize, but at the same width the wanted height is the same and it ends there.
    const int wanted = heightForWidth(width());
    if (minimumHeight() != wanted)
        setMinimumHeight(wanted);
}

CatalogueBody::CatalogueBody(bool wide, std::shared_ptr<cloud::Firestore> store, QWidget* parent)
    : QWidget(parent)
    , m_wide(wide)
    , m_service(store)
{
    setObjectName(QStringLiteral("CatalogueBody"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);

    auto* buttons = new QHBoxLayout;
    m_mine = new QPushButton(QStringLiteral("اشتراكاتي"));
    m_mine->setObjectName(QStringLiteral("myCourses"));
    m_wallet = new QPushButton(QStringLiteral("رصيدي"));
    m_wallet->setObjectName(QStringLiteral("wallet"));
    for (QPushButton* b : {m_mine, m_wallet}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(40);
        buttons->addWidget(b, 1);
    }
    column->addLayout(buttons);
    connect(m_mine, &QPushButton::clicked, this, [this] {
        toolkit::withNavigator(this,
                               [this](toolkit::Navigator& nav) { nav.push(new MyTutorialScreen(m_service.store())); });
    });
    connect(m_wallet, &QPushButton::clicked, this, [this] {
        // Asked at the click, so the wallet opens for whoever is signed in then; with nobody
        // signed in the uid is empty.
        const auto user = cloud::auth()->currentUser();
        toolkit::withNavigator(this, [&](toolkit::Navigator& nav) {
            nav.push(new WalletScreen(user ? user->uid : QString(), m_service.store()));
        });
    });

    // Holds what the loading replaces, so refreshTutorials() can empty its layout without touching
    // the two buttons above.
    m_area = new QWidget;
    m_areaLayout = new QVBoxLayout(m_area);
    m_areaLayout->setContentsMargins(0, 0, 0, 0);
    m_areaLayout->setSpacing(12);
    m_areaLayout->addWidget(new toolkit::CircularProgressIndicator, 0, Qt::AlignCenter);
    column->addWidget(m_area);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    // Has to stay last: a QCoro task runs at once up to its first wait. With nobody signed in it
    // never waits, so m_area must exist already, and loaded() goes out before anyone can connect
    // to it; isLoaded() tells in that case.
    velnor::spawn(refreshTutorials(), QStringLiteral("Error loading courses"));
}

// The page may be closed during the fetch. The coroutine therefore waits on its own copies of
// service and uid, and touches members again only after the check of `self`.
QCoro::Task<> CatalogueBody::refreshTutorials()
{
    QPointer<CatalogueBody> self(this);
    const TutorialService service = m_service;
    QList<Tutorial> courses;
    bool failed = false;
    try {
        const auto user = cloud::auth()->currentUser();
        if (!user)
            throw cloud::Error(QStringLiteral("unauthenticated"), QStringLiteral("Nobody is signed in."));
        const QString uid = user->uid;
        courses = catalogue::arrange(co_await service.fetchTutorials(), uid);
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error loading courses: ") + velnor::currentExceptionText());
        failed = true;
    }
    if (!self)
        co_return;
    // Set after a failure too: it means the loading has ended, and m_tutorials is then empty.
    m_loaded = true;
    m_tutorials = courses;
    // takeAt() hands over the layout item but not its widget, so each is disposed of separately.
    while (QLayoutItem* item = m_areaLayout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (failed) {
        m_error = new QLabel(QStringLiteral("حدث خطأ أثناء جلب البيانات"));
        m_error->setObjectName(QStringLiteral("error"));
        m_error->setTextFormat(Qt::PlainText);
        m_error->setStyleSheet(QStringLiteral("color: #F44336;"));
        m_areaLayout->addWidget(m_error, 0, Qt::AlignCenter);
    } else {
        showTutorials();
    }
    Q_EMIT loaded();
}

// Appends at the end of the area, so the calls must come in display order. headings() finds the
// labels by this object name.
QWidget* CatalogueBody::section(const QString& heading)
{
    auto* label = new QLabel(heading);
    label->setObjectName(QStringLiteral("heading"));
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18pt;"));
    m_areaLayout->addWidget(label);
    return label;
}

// Splits the list by plan again, which keeps the shuffled order inside each section. The last
// branch holds only normal courses, because arrange() has dropped the unknown plans. A section
// without courses gets no heading.
void CatalogueBody::showTutorials()
{
    QList<Tutorial> excellence, priority, normal;
    for (const Tutorial& t : m_tutorials) {
        if (t.plan() == CoursePlan::Excellence)
            excellence << t;
        else if (t.plan() == CoursePlan::Priority)
            priority << t;
        else
            normal << t;
    }
    // The cell width matters only in the wide layout. In an area 1060 wide, 350 gives 3 columns
    // and 150 gives 7; the narrow layout puts one card under another.
    auto listCards = [this](const QList<Tutorial>& courses, int cellWidth) {
        if (m_wide) {
            auto* grid = new CourseGrid(cellWidth);
            for (const Tutorial& t : courses) {
                auto* card = new TutorialCardWidget(t);
                connect(card, &TutorialCardWidget::clicked, this, &CatalogueBody::openDetails);
                grid->addCard(card);
            }
            m_areaLayout->addWidget(grid);
            return;
        }
        for (const Tutorial& t : courses) {
            auto* card = new TutorialCardWidget(t);
            card->setMinimumHeight(330);
            connect(card, &TutorialCardWidget::clicked, this, &CatalogueBody::openDetails);
            m_areaLayout->addWidget(card);
        }
    };
    if (!excellence.isEmpty()) {
        section(QStringLiteral("افضل الدورات"));
        auto* strip = new QScrollArea;
        strip->setObjectName(QStringLiteral("excellenceStrip"));
        strip->setFrameShape(QFrame::NoFrame);
        // 15 px more than the 290 px that resizeEvent() fixes for the cards inside, and the
        // vertical bar is off, so the two numbers have to change together.
        strip->setFixedHeight(305);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setWidgetResizable(true);
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(10);
        for (const Tutorial& t : excellence) {
            auto* card = new TutorialSwipeCard(t);
            connect(card, &CourseCardBase::clicked, this, [this, card] { openDetails(card->tutorial()); });
            // Plain pointers that resizeEvent() follows. The list is filled once, as the
            // constructor makes the only call to refreshTutorials(); loading again would have to
            // clear it first.
            m_swipeCards << card;
            rowLayout->addWidget(card);
        }
        rowLayout->addStretch(1);
        strip->setWidget(row);
        m_areaLayout->addWidget(strip);
    }
    if (!priority.isEmpty()) {
        section(QStringLiteral("دورات مقترحة"));
        listCards(priority, 350);
    }
    if (!normal.isEmpty())
        listCards(normal, 150);
    // The cards were made after the page got its size, so they are sized by a direct call. There
    // is no event to pass on, which is why resizeEvent() accepts null.
    resizeEvent(nullptr);
}

void CatalogueBody::resizeEvent(QResizeEvent* event)
{
    if (event)
        QWidget::resizeEvent(event);
    const QWidget* w = window();
    // Four fifths of the whole window and not of this widget: a window 400 wide gives cards of
    // 320, so part of the next card shows.
    const int cardWidth = int((w ? w->width() : width()) * 0.8);
    for (QWidget* card : m_swipeCards)
        card->setFixedSize(std::max(1, cardWidth), 290);
}

void CatalogueBody::openDetails(const Tutorial& tutorial)
{
    toolkit::withNavigator(this, [&](toolkit::Navigator& nav) {
        nav.push(new TutorialDetailsScreen(tutorial, m_service.store()));
    });
}

QStringList CatalogueBody::headings() const
{
    QStringList out;
    for (QLabel* label : m_area->findChildren<QLabel*>(QStringLiteral("heading")))
        out << label->text();
    return out;
}

QList<CourseGrid*> CatalogueBody::grids() const { return m_area->findChildren<CourseGrid*>(); }
