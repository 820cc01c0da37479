/*
 * Shows the members of a room and lets them be removed. The rows come first from the room passed
 * in, then a listener on the room document passes each readable snapshot to showMembers, which
 * adds rows for new uids. fillUserRow adds the name and, except for the signed-in user, a button
 * that starts removeMember.
 */
#include "screens/rooms/members_screen.h"

#include "common/log.h"
#include "common/spawn.h"
#include "screens/rooms/room_widgets.h"
#include "services/study_room_service.h"
#include "utils/session.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

MembersScreen::MembersScreen(StudyRoom room, QString countryCode, QWidget* parent)
    : UserRowsPage(QStringLiteral("MembersScreen"), QStringLiteral("Members"), parent), m_room(std::move(room)),
      m_countryCode(std::move(countryCode)), m_uid(session().uid())
{
    // Done before listening starts, so the known members are listed even if following the room
    // fails; such failures are only logged.
    showMembers(m_room.memberUids);
    try {
        m_roomListener = StudyRoomService(m_uid, m_countryCode)
                             .chatRoomRef(m_room.roomId)
                             .snapshots(
                                 this,
                                 [this](const cloud::DocumentSnapshot& snapshot) {
                                     if (!snapshot.exists())
                                         return;
                                     // A document that cannot be turned into a StudyRoom is logged
                                     // here, and the rows stay as they are.
                                     try {
                                         showMembers(StudyRoom::fromDocument(snapshot).memberUids);
                                     } catch (const std::exception&) {
                                         velnor::logLine(QStringLiteral("Error reading room members: ")
                                                         + velnor::currentExceptionText());
                                     }
                                 },
                                 [](const cloud::Error& error) {
                                     velnor::logLine(QStringLiteral("Error following room members: ") + error.text());
                                 });
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error following room members: ") + velnor::currentExceptionText());
    }
}

// Safe to repeat with overlapping lists: with rows for a and b, a list of a, b, c adds only c.
void MembersScreen::showMembers(const QStringList& uids)
{
    for (const QString& uid : uids)
        if (!row(uid))
            addUserRow(uid, QStringLiteral("memberRow"));
}

// Null for the signed-in user's own row, for a row without a user name and for a uid that has no
// row.
QPushButton* MembersScreen::removeButton(const QString& uid) const
{
    QWidget* r = row(uid);
    return r ? r->findChild<QPushButton*>(QStringLiteral("removeButton")) : nullptr;
}

void MembersScreen::fillUserRow(const QString& uid, QWidget* row, QHBoxLayout* layout, const cloud::ValueMap& data)
{
    const cloud::Value* name = data.find(QStringLiteral("username"));
    if (!name || !name->isText()) {
        velnor::logLine(QStringLiteral("Error fetching user data: no user name for ") + uid);
        return;
    }
    auto* label = new QLabel(name->asText(), row);
    label->setObjectName(QStringLiteral("memberName"));
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label, 1);
    if (uid != m_uid) {
        auto* remove = new QPushButton(QStringLiteral("✕"), row);
        remove->setObjectName(QStringLiteral("removeButton"));
        remove->setStyleSheet(QStringLiteral("color: #d32f2f; font-weight: bold;"));
        // The uid is captured by copy, because the reference passed in need not last until the
        // click.
        connect(remove, &QPushButton::clicked, this, [this, uid] { velnor::spawn(removeMember(uid)); });
        layout->addWidget(remove);
    }
}

// After the await only local variables and the guarded page pointer are used, so the screen may
// close meanwhile. Code added there that touches members needs a guard like the one in
// JoinRequestsScreen::handle.
QCoro::Task<> MembersScreen::removeMember(QString uid)
{
    QPointer<QWidget> page(this);
    const StudyRoomService service(m_uid, m_countryCode);
    try {
        co_await service.removeMember(m_room.roomId, uid);
        roomSnack(page, QStringLiteral("Member removed from the room"));
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error removing member: ") + velnor::currentExceptionText());
        roomSnack(page, QStringLiteral("Failed to remove member from the room"));
    }
}
