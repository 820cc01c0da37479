#pragma once
// Room lookup by number: SearchScreen lets the user type the number;
// SearchScreen2 is opened with a number taken from a room link. Both read the
// room once and show its card. When searches overlap, the newest one's
// result is the one shown.
#include "models/study_room.h"
#include "cloud/firestore/firestore.h"
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class QLineEdit;
class QPushButton;
class QVBoxLayout;
#include "screens/rooms/study_room_card.h"

// What the lookup of both screens does; the screens differ only in how the
// number reaches it.
class RoomLookup : public toolkit::Scaffold {
    Q_OBJECT
public:
    StudyRoomCard* card() const { return m_card; }
    // Parses the text (0 when it is no whole number) and searches.
    void searchText(const QString& number);
    // The store the lookup reads (the default app's unless set).
    void setStore(std::shared_ptr<cloud::Firestore> store) { m_store = std::move(store); }
    QCoro::Task<> performSearch(qint64 number);

protected:
    RoomLookup(QString uid, QString countryCode, QWidget* parent);
    QVBoxLayout* column() const { return m_column; }

    QString m_uid;
    QString m_countryCode;

private:
    QVBoxLayout* m_column;
    std::shared_ptr<cloud::Firestore> m_store;
    QPointer<StudyRoomCard> m_card;
    quint64 m_generation = 0;
};

class SearchScreen : public RoomLookup {
    Q_OBJECT
public:
    SearchScreen(QString uid, QString countryCode, QWidget* parent = nullptr);
    QLineEdit* numberField() const { return m_field; }
    QPushButton* searchButton() const { return m_button; }

private:
    QLineEdit* m_field;
    QPushButton* m_button;
};

class SearchScreen2 : public RoomLookup {
    Q_OBJECT
public:
    SearchScreen2(QString uid, QString countryCode, QString roomNumber, QWidget* parent = nullptr);

private:
    QString m_roomNumber;
};

// Puts the search button into the page's app bar; it opens a SearchScreen.
void addRoomSearchAction(toolkit::Scaffold* page, const QString& uid, const QString& countryCode);
