/*
 * Shows rooms page by page, both the user's own and those to discover. In each screen a RoomPager
 * holds the documents and emits changed(); refresh() then picks the loading, failure or list view,
 * and RoomListView turns documents it has not handled yet into cards. When its loading row scrolls
 * into view, the list asks the pager for more, which closes the loop. The user's own list also has
 * a live membership query that restarts the pager, and its buttons lead to room creation and to
 * the discover screen.
 */
#include "screens/rooms/study_rooms_list.h"

#include "common/log.h"
#include "common/spawn.h"
#include "screens/rooms/create_room_screen.h"
#include "screens/rooms/search_screen.h"
#include "models/study_room.h"
#include "screens/rooms/study_room_card.h"
#include "services/study_room_service.h"
#include "toolkit/combo_popup.h"
#include "toolkit/navigator.h"
#include "toolkit/progress_indicator.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Filled by position in listTexts(), so the order of the fields is part of the data.
struct ListTexts {
    QString create, discover, createEmpty, discoverEmpty, noRoom, hint;
};

ListTexts listTexts(const QString& code)
{
    if (isArabicEdition(code))
        return {"انشاء غرفة دراسة", "اكتشف غرف اخرى", "انشاء غرفة دراسة", "اكتشف غرف اخرى", "لست عضو في اي غرفة ",
                "اذهب الى قسم \"اكتشف غرف اخرى\" و ارسل طلبات الانضمام"};
    const ListTexts fr = {"Créer une salle", "Découvrer", "Créer une salle", "Découvrer",
                          "Vous n'êtes membre d'aucune salle",
                          " Accédez à la section «Découvrir\u00A0» et envoyez des demandes de rejoindre.\u00A0"};
    if (code == QLatin1String("FR"))
        return fr;
    // Editions that are neither Arabic nor FR start from the French set and replace only the two
    // button labels used above a filled list.
    ListTexts other = fr;
    other.create = QStringLiteral("Create Room");
    other.discover = QStringLiteral("Discover");
    return other;
}

// Hands the button back through the reference so that each screen can connect it to its own
// pager's retry().
QWidget* failureView(QPushButton*& retry, QWidget* parent)
{
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("roomsFailed"));
    auto* column = new QVBoxLayout(view);
    column->addStretch(1);
    auto* text = new QLabel(QStringLiteral("Failed to load rooms"), view);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    retry = new QPushButton(QStringLiteral("Retry"), view);
    retry->setObjectName(QStringLiteral("retryButton"));
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

// Shows the loading or the failure view while the first page is on its way
// or after it failed; false once it is in.
bool showRoomPagerProgress(const RoomPager* pager, QStackedLayout* stack, QWidget* loading, QWidget* failed)
{
    // Loading is tested before failure, so the progress view wins should the pager report both.
    if (pager->loading()) {
        stack->setCurrentWidget(loading);
        return true;
    }
    if (pager->failed()) {
        stack->setCurrentWidget(failed);
        return true;
    }
    return false;
}

QFont rubik(int size)
{
    QFont f(QStringLiteral("Rubik"));
    f.setPixelSize(size);
    return f;
}

} // namespace

// Compares with the pending label of every language, so no country code is needed. These texts
// must stay identical to the second entries of filterLabels(); a label changed only there would
// silently select all rooms.
bool isPendingFilter(const QString& label)
{
    return label == QLatin1String("Pending Requests") || label == QStringLiteral("الطلبات المعلقة")
        || label == QLatin1String("Demandes en attente");
}

RoomListView::RoomListView(RoomPager* pager, QString uid, QString countryCode, QString senderName, bool dividers,
                           QWidget* parent)
    : QWidget(parent)
    , m_pager(pager)
    , m_uid(std::move(uid))
    , m_countryCode(std::move(countryCode))
    , m_senderName(std::move(senderName))
    , m_dividers(dividers)
    , m_scroll(new QScrollArea(this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    // The column is kept as optional header, cards, loading row, stretch. The loading row marks
    // the end of the cards, and new ones are inserted right before it.
    m_layout = new QVBoxLayout(content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_loadingRow = new QWidget(content);
    m_loadingRow->setObjectName(QStringLiteral("roomsLoadingRow"));
    auto* row = new QHBoxLayout(m_loadingRow);
    row->setContentsMargins(0, 12, 0, 12);
    row->addWidget(new toolkit::CircularProgressIndicator(m_loadingRow), 0, Qt::AlignCenter);
    m_loadingRow->hide();
    m_layout->addWidget(m_loadingRow);
    m_layout->addStretch(1);
    m_scroll->setWidget(content);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &RoomListView::checkLoadingRow);
    // The range changes when cards are added or the window is resized, which can bring the loading
    // row into view without any scrolling.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &RoomListView::checkLoadingRow);
}

void RoomListView::setHeader(QWidget* header) { m_layout->insertWidget(0, header); }

QList<StudyRoomCard*> RoomListView::cards() const
{
    return m_scroll->widget()->findChildren<StudyRoomCard*>();
}

// Drops the cards and rebuilds them from the documents the pager holds at that moment.
void RoomListView::reset()
{
    for (StudyRoomCard* card : cards())
        delete card;
    // Searched by name because other widgets in the content, labels for example, are QFrames too.
    for (QFrame* line : m_scroll->widget()->findChildren<QFrame*>(QStringLiteral("roomDivider")))
        delete line;
    m_shown = 0;
    sync();
}

// Appends cards for the documents from m_shown on: with 20 handled and 40 in the pager, entries 20
// to 39 are added and the existing cards keep their state.
void RoomListView::sync()
{
    const auto& docs = m_pager->docs();
    // Counts documents handled, not cards. One that cannot be read is passed over as well, so it
    // is logged once and not tried again at every change.
    for (; m_shown < docs.size(); ++m_shown) {
        // Looked up anew for each document because every insert moves the row. With a header at 0
        // and the row at 1, the card goes to 1, the divider to 2 and the row ends up at 3.
        const int at = m_layout->indexOf(m_loadingRow);
        try {
            auto* card = new StudyRoomCard(StudyRoom::fromDocument(docs[m_shown]), m_uid, m_countryCode);
            // A null name, which the discover screen passes, leaves the card with the session's
            // user name; an empty but non-null one would replace it.
            if (!m_senderName.isNull())
                card->setSenderName(m_senderName);
            m_layout->insertWidget(at, card);
            if (m_dividers) {
                auto* line = new QFrame;
                line->setObjectName(QStringLiteral("roomDivider"));
                line->setFrameShape(QFrame::HLine);
                line->setFixedHeight(1);
                m_layout->insertWidget(at + 1, line);
            }
        } catch (const std::exception& e) {
            // Only this entry fails; the others are shown.
            velnor::logLine(QStringLiteral("Error reading room ") + docs[m_shown].id() + QStringLiteral(": ")
                            + QString::fromUtf8(e.what()));
        }
    }
    m_loadingRow->setVisible(m_pager->hasMore());
    // Postponed to the event loop because the new cards have no final geometry yet. It also covers
    // a first page too short to scroll, which might otherwise never trigger the next load.
    QTimer::singleShot(0, this, &RoomListView::checkLoadingRow);
}

void RoomListView::checkLoadingRow()
{
    // isVisibleTo() asks whether the row itself is hidden, which sync() does once there are no
    // more pages. The second test stops loading while another view of the stack is in front.
    if (!m_loadingRow->isVisibleTo(m_scroll->widget()) || !isVisible())
        return;
    const int top = m_scroll->verticalScrollBar()->value();
    // The visible part in content coordinates: scrolled to 1000 with a viewport 600 high, it
    // covers 1000 to 1599, so a row starting at 1580 asks for the next page and one at 1700 does
    // not.
    const QRect visible(0, top, m_scroll->viewport()->width(), m_scroll->viewport()->height());
    if (m_loadingRow->geometry().intersects(visible))
        m_pager->loadMore(); // does nothing while a page is on its way
}

StudyRoomsList::StudyRoomsList(QString uid, QString countryCode, QString wilaya, QString username, QWidget* parent)
    : QWidget(parent)
    , m_uid(std::move(uid))
    , m_countryCode(std::move(countryCode))
    , m_wilaya(std::move(wilaya))
    , m_username(std::move(username))
    , m_pager(new RoomPager(m_uid, m_countryCode, RoomPager::Kind::MyRooms, this))
{
    setObjectName(QStringLiteral("StudyRoomsList"));
    m_stack = new QStackedLayout(this);
    m_loading = toolkit::makeCentredProgressIndicator(this);
    m_stack->addWidget(m_loading);
    m_failed = failureView(m_retry, this);
    m_stack->addWidget(m_failed);

    const ListTexts t = listTexts(m_countryCode);
    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("roomsEmpty"));
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addWidget(makeButtons(true));
    emptyColumn->addStretch(1);
    for (const QString& text : {t.noRoom, t.hint}) {
        auto* label = new QLabel(text, m_empty);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setFont(rubik(14));
        emptyColumn->addWidget(label);
    }
    emptyColumn->addStretch(1);
    m_stack->addWidget(m_empty);

    m_list = new RoomListView(m_pager, m_uid, m_countryCode, m_username, true, this);
    // A second row of buttons, since a widget can sit in only one parent and the empty view
    // already holds the first.
    m_list->setHeader(makeButtons(false));
    m_stack->addWidget(m_list);
    connect(m_pager, &RoomPager::changed, this, &StudyRoomsList::refresh);
    connect(m_retry, &QPushButton::clicked, m_pager, &RoomPager::retry);
    // Started after the connections, so a change announced during the start is not missed.
    m_pager->start();
    followMembership();
}

// The pages are one-time reads; a live query of which rooms hold the user
// starts them over when that set changes (a room created here or elsewhere, a
// request accepted, a member removed), not on every new message.
void StudyRoomsList::followMembership()
{
    try {
        const cloud::Query mine = StudyRoomService(m_uid, m_countryCode).rooms(RoomSet::Member);
        m_membership = mine.snapshots(
            this,
            [this](const cloud::QuerySnapshot& snapshot) {
                QStringList ids;
                for (const cloud::DocumentSnapshot& doc : snapshot.docs())
                    ids << doc.id();
                // Sorted so that only the set of rooms is compared; the same rooms arriving in
                // another order are no change.
                ids.sort();
                // The first snapshot finds m_memberOf unset and is only recorded, since the
                // constructor has already started the pager. Later, going from a, b to a, b, c
                // restarts it, while a new message in a leaves the ids equal and does nothing.
                const bool changed = m_memberOf && *m_memberOf != ids;
                m_memberOf = ids;
                if (changed)
                    m_pager->start();
            },
            [](const cloud::Error& error) {
                velnor::logLine(QStringLiteral("Error following the user's rooms: ") + error.text());
            });
    } catch (const std::exception&) {
        // No store: the pages say so; the list just does not follow.
        velnor::logLine(QStringLiteral("Error following the user's rooms: ") + velnor::currentExceptionText());
    }
}

// The flag selects only the labels; the buttons act alike in both views. The row has no parent
// here and gets one when the caller adds it to a layout.
QWidget* StudyRoomsList::makeButtons(bool emptyView)
{
    const ListTexts t = listTexts(m_countryCode);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("roomButtons"));
    auto* layout = new QHBoxLayout(row);
    auto* create = new QPushButton(emptyView ? t.createEmpty : t.create, row);
    create->setObjectName(QStringLiteral("createRoomButton"));
    auto* discover = new QPushButton(emptyView ? t.discoverEmpty : t.discover, row);
    discover->setObjectName(QStringLiteral("discoverButton"));
    layout->addWidget(create);
    layout->addWidget(discover);
    connect(create, &QPushButton::clicked, this, [this] { showCreateRoomDialog(this, m_countryCode); });
    connect(discover, &QPushButton::clicked, this, [this] {
        if (auto* nav = toolkit::Navigator::of(this))
            nav->push(new StudyRoomsList2(m_uid, m_countryCode));
    });
    return row;
}

QString StudyRoomsList::state() const
{
    QWidget* current = m_stack->currentWidget();
    return current == m_loading ? QStringLiteral("loading")
         : current == m_failed  ? QStringLiteral("failed")
         : current == m_empty   ? QStringLiteral("empty")
                                : QStringLiteral("list");
}

void StudyRoomsList::refresh()
{
    if (showRoomPagerProgress(m_pager, m_stack, m_loading, m_failed))
        return;
    if (m_pager->docs().isEmpty()) {
        // Clears the cards and the handled count while the list is out of sight, so rooms from
        // before do not reappear when it is shown again.
        m_list->reset();
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    m_stack->setCurrentWidget(m_list);
    m_list->sync();
}

// The first entry is the one a new combo box selects, which matches the unfiltered start in the
// constructor; the second is the one isPendingFilter() recognises.
QStringList StudyRoomsList2::filterLabels(const QString& countryCode)
{
    if (isArabicEdition(countryCode))
        return {QStringLiteral("جميع الغرف"), QStringLiteral("الطلبات المعلقة")};
    if (countryCode == QLatin1String("FR"))
        return {QStringLiteral("Toutes les salles"), QStringLiteral("Demandes en attente")};
    return {QStringLiteral("All Rooms"), QStringLiteral("Pending Requests")};
}

StudyRoomsList2::StudyRoomsList2(QString uid, QString countryCode, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_uid(std::move(uid))
    , m_countryCode(std::move(countryCode))
    , m_pager(new RoomPager(m_uid, m_countryCode, RoomPager::Kind::Discover, this))
{
    setObjectName(QStringLiteral("StudyRoomsList2"));
    setTitle(m_countryCode == QLatin1String("FR") ? QStringLiteral("Salles d'études") : QStringLiteral("غرف الدراسة"));
    setRightToLeft(isArabicEdition(m_countryCode));
    addRoomSearchAction(this, m_uid, m_countryCode);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    m_filter = new QComboBox(body);
    toolkit::followDirectionInPopup(m_filter);
    m_filter->setObjectName(QStringLiteral("roomFilter"));
    // Filled before currentTextChanged is connected; otherwise selecting the first entry would
    // already start the pager, ahead of the explicit start below.
    m_filter->addItems(filterLabels(m_countryCode));
    column->addWidget(m_filter);
    auto* holder = new QWidget(body);
    m_stack = new QStackedLayout(holder);
    m_loading = toolkit::makeCentredProgressIndicator(holder);
    m_stack->addWidget(m_loading);
    m_failed = failureView(m_retry, holder);
    m_stack->addWidget(m_failed);
    m_list = new RoomListView(m_pager, m_uid, m_countryCode, QString(), false, holder);
    m_stack->addWidget(m_list);
    column->addWidget(holder, 1);
    setBody(body);

    connect(m_pager, &RoomPager::changed, this, &StudyRoomsList2::refresh);
    connect(m_retry, &QPushButton::clicked, m_pager, &RoomPager::retry);
    connect(m_filter, &QComboBox::currentTextChanged, this, [this](const QString& label) {
        m_list->reset();
        m_pager->start(isPendingFilter(label));
    });
    m_pager->start(false);
}

// Has no separate answer for an empty result: with no rooms found, the list view is in front and
// "list" is returned.
QString StudyRoomsList2::state() const
{
    QWidget* current = m_stack->currentWidget();
    return current == m_loading ? QStringLiteral("loading")
         : current == m_failed  ? QStringLiteral("failed")
                                : QStringLiteral("list");
}

void StudyRoomsList2::refresh()
{
    if (showRoomPagerProgress(m_pager, m_stack, m_loading, m_failed))
        return;
    m_stack->setCurrentWidget(m_list);
    // More cards than documents means that rooms are shown which the pager no longer holds: 12
    // cards against 5 documents rebuilds the list, while 12 against 20 lets sync() continue from
    // its count.
    if (m_list->cards().size() > m_pager->docs().size())
        m_list->reset();
    else
        m_list->sync();
}
