#include "screens/rooms/members_screen.h"

#include "cloud/app.h"
#include "common/log.h"
#include "common/spawn.h"
#include "screens/rooms/join_requests_screen.h"
#include "screens/rooms/room_widgets.h"
#include "services/study_room_service.h"
#include "toolkit/progress_indicator.h"
#include "utils/global_variables.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

MembersScreen::MembersScreen(StudyRoom room, QString countryCode, QWidget* parent)
    : toolkit::Scaffold(parent), m_room(std::move(room)), m_countryCode(std::move(countryCode)), m_uid(userid())
{
    setObjectName(QStringLiteral("MembersScreen"));
    setTitle(QStringLiteral("Members"));
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    m_list = new QVBoxLayout(content);
    m_list->addStretch(1);
    scroll->setWidget(content);
    setBody(scroll);
    showMembers(m_room.memberUids);
    try {
        m_roomListener = cloud::firestore()
                             ->collection(roomListCollection(m_countryCode))
                             .doc(m_room.idText())
                             .snapshots(
                                 this,
                                 [this](const cloud::DocumentSnapshot& snapshot) {
                                     if (!snapshot.exists())
                                         return;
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

void MembersScreen::showMembers(const QStringList& uids)
{
    for (const QString& uid : uids) {
        if (m_rows.contains(uid))
            continue;
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("memberRow"));
        auto* layout = new QHBoxLayout(row);
        layout->addWidget(new toolkit::CircularProgressIndicator(row, 24));
        m_list->insertWidget(m_list->count() - 1, row);
        m_rows.insert(uid, row);
        velnor::spawn(fillRow(uid));
    }
}

QPushButton* MembersScreen::removeButton(const QString& uid) const
{
    QWidget* row = m_rows.value(uid);
    return row ? row->findChild<QPushButton*>(QStringLiteral("removeButton")) : nullptr;
}

QCoro::Task<> MembersScreen::fillRow(QString uid)
{
    QPointer<MembersScreen> self(this);
    const cloud::ValueMap data = co_await getRoomUserData(uid);
    if (!self)
        co_return;
    QWidget* row = m_rows.value(uid);
    qDeleteAll(row->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    auto* layout = static_cast<QHBoxLayout*>(row->layout());
    const cloud::Value* name = data.find(QStringLiteral("username"));
    if (!name || !name->isText()) {
        velnor::logLine(QStringLiteral("Error fetching user data: no user name for ") + uid);
        co_return;
    }
    auto* label = new QLabel(name->asText(), row);
    label->setObjectName(QStringLiteral("memberName"));
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label, 1);
    if (uid != m_uid) {
        auto* remove = new QPushButton(QStringLiteral("✕"), row);
        remove->setObjectName(QStringLiteral("removeButton"));
        remove->setStyleSheet(QStringLiteral("color: #d32f2f; font-weight: bold;"));
        connect(remove, &QPushButton::clicked, this, [this, uid] { velnor::spawn(removeMember(uid)); });
        layout->addWidget(remove);
    }
}

QCoro::Task<> MembersScreen::removeMember(QString uid)
{
    QPointer<QWidget> page(this);
    const StudyRoomService service(cloud::firestore(), m_uid, m_countryCode);
    try {
        co_await service.removeMember(m_room.roomId, uid);
        roomSnack(page, QStringLiteral("Member removed from the room"));
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error removing member: ") + velnor::currentExceptionText());
        roomSnack(page, QStringLiteral("Failed to remove member from the room"));
    }
}
