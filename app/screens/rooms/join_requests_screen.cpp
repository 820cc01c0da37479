/*
 * Lists the users who asked to join a room and lets each request be accepted or rejected. The
 * constructor adds a row per uid, fillUserRow puts the user's name, speciality and two buttons
 * into it, and a click starts handle, which awaits the service and then drops the row or gives the
 * buttons back. The buttons are found again by object name within the row of their uid.
 */
#include "screens/rooms/join_requests_screen.h"

#include "common/log.h"
#include "common/spawn.h"
#include "screens/rooms/room_widgets.h"
#include "services/study_room_service.h"
#include "utils/session.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// m_pending is read from m_room, not from the parameter, which has been moved from by then; this
// relies on m_room being declared first.
JoinRequestsScreen::JoinRequestsScreen(StudyRoom room, QString countryCode, QWidget* parent)
    : UserRowsPage(QStringLiteral("JoinRequestsScreen"), QStringLiteral("Join Requests"), parent),
      m_room(std::move(room)), m_countryCode(std::move(countryCode)), m_pending(m_room.joinRequests)
{
    for (const QString& uid : m_pending)
        addUserRow(uid, QStringLiteral("requestRow"));
}

void JoinRequestsScreen::fillUserRow(const QString& uid, QWidget* row, QHBoxLayout* layout, const cloud::ValueMap& data)
{
    const cloud::Value* name = data.find(QStringLiteral("username"));
    const cloud::Value* speciality = data.find(QStringLiteral("studentspeciality"));
    // Without both texts the row gets no labels and no buttons, so the button lookups return null
    // for it.
    if (!name || !name->isText() || !speciality || !speciality->isText()) {
        velnor::logLine(QStringLiteral("Error fetching user data: no user name or speciality for ") + uid);
        return;
    }
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(name->asText(), row);
    title->setObjectName(QStringLiteral("requesterName"));
    // Plain text shows a name such as "<b>x</b>" as typed instead of as markup.
    title->setTextFormat(Qt::PlainText);
    auto* subtitle = new QLabel(speciality->asText(), row);
    subtitle->setObjectName(QStringLiteral("requesterSpeciality"));
    subtitle->setTextFormat(Qt::PlainText);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);
    auto* accept = new QPushButton(QStringLiteral("Accept"), row);
    accept->setObjectName(QStringLiteral("acceptButton"));
    auto* reject = new QPushButton(QStringLiteral("Reject"), row);
    reject->setObjectName(QStringLiteral("rejectButton"));
    layout->addWidget(accept);
    layout->addWidget(reject);
    connect(accept, &QPushButton::clicked, this, [this, uid] { velnor::spawn(handle(uid, true)); });
    connect(reject, &QPushButton::clicked, this, [this, uid] { velnor::spawn(handle(uid, false)); });
}

QPushButton* JoinRequestsScreen::acceptButton(const QString& uid) const
{
    QWidget* r = row(uid);
    return r ? r->findChild<QPushButton*>(QStringLiteral("acceptButton")) : nullptr;
}

QPushButton* JoinRequestsScreen::rejectButton(const QString& uid) const
{
    QWidget* r = row(uid);
    return r ? r->findChild<QPushButton*>(QStringLiteral("rejectButton")) : nullptr;
}

// Null checks cover a row that has left the list or was not filled.
void JoinRequestsScreen::setButtonsVisible(const QString& uid, bool visible)
{
    if (QPushButton* b = acceptButton(uid))
        b->setVisible(visible);
    if (QPushButton* b = rejectButton(uid))
        b->setVisible(visible);
}

void JoinRequestsScreen::removeRow(const QString& uid)
{
    m_pending.removeOne(uid);
    // Deleted later because the clicked button that led here is a child of this row and may still
    // be delivering its signal.
    if (QWidget* r = takeRow(uid))
        r->deleteLater();
}

// Takes uid by value, as the coroutine outlives the click that started it. Both buttons are hidden
// first, so a request cannot be answered twice while the service is working. A withdrawn request
// loses its row just like a handled one; after an exception the row and its m_pending entry stay,
// and the buttons return for another try.
QCoro::Task<> JoinRequestsScreen::handle(QString uid, bool accept)
{
    QPointer<JoinRequestsScreen> self(this);
    QPointer<QWidget> page(this);
    setButtonsVisible(uid, false);
    const StudyRoomService service(session().uid(), m_countryCode);
    const qint64 roomId = m_room.roomId;
    try {
        RequestOutcome outcome;
        if (accept)
            outcome = co_await service.acceptJoinRequest(roomId, uid);
        else
            outcome = co_await service.rejectJoinRequest(roomId, uid);
        if (self)
            removeRow(uid);
        if (outcome == RequestOutcome::Withdrawn)
            roomSnack(page, QStringLiteral("This join request was withdrawn"));
        else
            roomSnack(page, accept ? QStringLiteral("User added to the room") : QStringLiteral("Join request rejected"));
    } catch (const std::exception&) {
        velnor::logLine((accept ? QStringLiteral("Error accepting join request: ")
                                : QStringLiteral("Error rejecting join request: "))
                        + velnor::currentExceptionText());
        if (self)
            setButtonsVisible(uid, true);
        roomSnack(page, accept ? QStringLiteral("Failed to add user to the room")
                               : QStringLiteral("Failed to reject join request"));
    }
}
