#include "screens/rooms/search_screen.h"

#include "cloud/app.h"
#include "common/log.h"
#include "common/spawn.h"
#include "screens/rooms/room_widgets.h"
#include "screens/rooms/study_room_card.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RoomLookup::RoomLookup(QString uid, QString countryCode, QWidget* parent)
    : toolkit::Scaffold(parent), m_uid(std::move(uid)), m_countryCode(std::move(countryCode))
{
    setTitle(isArabicEdition(m_countryCode) ? QStringLiteral("غرف الدراسة") : QStringLiteral("Salle d'étude"));
    setRightToLeft(isArabicEdition(m_countryCode));
    auto* body = new QWidget;
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->addStretch(1);
    setBody(body);
}

void RoomLookup::searchText(const QString& number)
{
    bool ok = false;
    qint64 value = number.trimmed().toLongLong(&ok);
    if (!ok)
        value = 0;
    velnor::spawn(performSearch(value));
}

QCoro::Task<> RoomLookup::performSearch(qint64 number)
{
    QPointer<RoomLookup> self(this);
    const quint64 generation = ++m_generation;
    std::optional<StudyRoom> found;
    bool exists = false;
    QString failure;
    try {
        const auto store = m_store ? m_store : cloud::firestore();
        const auto ref = store->collection(roomLookupCollection(m_countryCode)).doc(QString::number(number));
        const cloud::DocumentSnapshot snap = co_await ref.get();
        exists = snap.exists();
        if (exists)
            found = StudyRoom::fromSnapshot(snap);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // A later search has started meanwhile: its result is the one that counts.
    if (!self || generation != m_generation)
        co_return;
    if (!failure.isEmpty()) {
        velnor::logLine(QStringLiteral("Error searching for room: ") + failure);
        roomSnack(this, QStringLiteral("Error searching for room"));
        co_return;
    }
    if (m_card)
        m_card->deleteLater();
    m_card = nullptr;
    if (!exists) {
        roomSnack(this, isArabicEdition(m_countryCode)
                            ? QStringLiteral("لا توجد غرف! انشىء غرفة الأن و ادرس مع اصدقائك")
                            : QStringLiteral("Pas de salles\u00A0! Créez une salle maintenant et étudiez avec vos amis"));
        co_return;
    }
    m_card = new StudyRoomCard(*found, m_uid, m_countryCode);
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
    connect(m_field, &QLineEdit::returnPressed, m_button, &QPushButton::click);
}

SearchScreen2::SearchScreen2(QString uid, QString countryCode, QString roomNumber, QWidget* parent)
    : RoomLookup(std::move(uid), std::move(countryCode), parent), m_roomNumber(std::move(roomNumber))
{
    setObjectName(QStringLiteral("SearchScreen2"));
    searchText(m_roomNumber);
}
