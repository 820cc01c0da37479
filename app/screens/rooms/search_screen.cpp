/*
 * Looks up one room by its number and shows its card. Typed or link-supplied text goes through
 * searchText(), which turns it into a number and starts performSearch(); that awaits the service
 * and then swaps the card in the shared column. A generation counter, raised once per search, lets
 * a finished search tell whether a newer one has begun. The two screens add only their way of
 * supplying the number.
 */
#include "screens/rooms/search_screen.h"

#include "common/log.h"
#include "common/spawn.h"
#include "screens/rooms/room_widgets.h"
#include "screens/rooms/study_room_card.h"
#include "services/study_room_service.h"
#include "toolkit/navigator.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

void addRoomSearchAction(toolkit::Scaffold* page, const QString& uid, const QString& countryCode)
{
    auto* search = new QToolButton(page);
    search->setObjectName(QStringLiteral("searchAction"));
    search->setText(QStringLiteral("🔍"));
    search->setAutoRaise(true);
    page->appBar()->addAction(search);
    // The handler copies the user id and country code because the references passed in may be gone
    // by the time of a click. With the page as context, the connection ends when the page does.
    QObject::connect(search, &QToolButton::clicked, page, [page, uid, countryCode] {
        if (auto* nav = toolkit::Navigator::of(page))
            nav->push(new SearchScreen(uid, countryCode));
    });
}

RoomLookup::RoomLookup(QString uid, QString countryCode, QWidget* parent)
    : toolkit::Scaffold(parent), m_uid(std::move(uid)), m_countryCode(std::move(countryCode))
{
    setTitle(isArabicEdition(m_countryCode) ? QStringLiteral("غرف الدراسة") : QStringLiteral("Salle d'étude"));
    setRightToLeft(isArabicEdition(m_countryCode));
    auto* body = new QWidget;
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(16, 16, 16, 16);
    // The stretch stays the last item and keeps everything above it at the top; later inserts rely
    // on that position.
    m_column->addStretch(1);
    setBody(body);
}

void RoomLookup::searchText(const QString& number)
{
    // " 42 " gives 42, while "abc", an empty field or a number too large for 64 bits gives 0, and
    // the search still runs with it.
    bool ok = false;
    qint64 value = number.trimmed().toLongLong(&ok);
    if (!ok)
        value = 0;
    velnor::spawn(performSearch(value));
}

QCoro::Task<> RoomLookup::performSearch(qint64 number)
{
    // The screen can be closed during the await, so self must be tested before any member is read,
    // m_generation included.
    QPointer<RoomLookup> self(this);
    const quint64 generation = ++m_generation;
    std::optional<StudyRoom> found;
    QString failure;
    try {
        const StudyRoomService service = m_store ? StudyRoomService(m_store, m_uid, m_countryCode)
                                                 : StudyRoomService(m_uid, m_countryCode);
        found = co_await service.findRoom(number);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // A later search has started meanwhile: its result is the one that counts.
    if (!self || generation != m_generation)
        co_return;
    // Failures are handled only here, after the generation test, so an outdated search that failed
    // stays silent. The previous card remains after a failure, whereas an empty result removes it.
    if (!failure.isEmpty()) {
        velnor::logLine(QStringLiteral("Error searching for room: ") + failure);
        roomSnack(this, QStringLiteral("Error searching for room"));
        co_return;
    }
    if (m_card)
        m_card->deleteLater();
    m_card = nullptr;
    if (!found) {
        roomSnack(this, isArabicEdition(m_countryCode)
                            ? QStringLiteral("لا توجد غرف! انشىء غرفة الأن و ادرس مع اصدقائك")
                            : QStringLiteral("Pas de salles\u00A0! Créez une salle maintenant et étudiez avec vos amis"));
        co_return;
    }
    m_card = new StudyRoomCard(*found, m_uid, m_countryCode);
    // The index just before the stretch: with field, button and stretch the count is 3, so the
    // card goes in at 2, below the button.
    m_column->insertWidget(m_column->count() - 1, m_card);
}

SearchScreen::SearchScreen(QString uid, QString countryCode, QWidget* parent)
    : RoomLookup(std::move(uid), std::move(countryCode), parent)
    , m_field(new QLineEdit(this))
    , m_button(new QPushButton(isArabicEdition(m_countryCode) ? QStringLiteral("بحث") : QStringLiteral("Recherche"), this))
{
    setObjectName(QStringLiteral("SearchScreen"));
    m_field->setObjectName(QStringLiteral("roomNumberField"));
    m_field->setPlaceholderText(isArabicEdition(m_countryCode) ? QStringLiteral("ادخل رقم الغرفة")
                                                              : QStringLiteral("Enter Room ID"));
    m_field->setInputMethodHints(Qt::ImhDigitsOnly);
    m_button->setObjectName(QStringLiteral("searchButton"));
    column()->insertWidget(0, m_field);
    column()->insertWidget(1, m_button);
    connect(m_button, &QPushButton::clicked, this, [this] { searchText(m_field->text()); });
    // Return goes through the button's click, so both ways of starting a search share one handler.
    connect(m_field, &QLineEdit::returnPressed, m_button, &QPushButton::click);
}

SearchScreen2::SearchScreen2(QString uid, QString countryCode, QString roomNumber, QWidget* parent)
    : RoomLookup(std::move(uid), std::move(countryCode), parent), m_roomNumber(std::move(roomNumber))
{
    setObjectName(QStringLiteral("SearchScreen2"));
    searchText(m_roomNumber);
}
