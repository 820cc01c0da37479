/*
 * Shows one room as a tappable row and carries out what the user can do with it. The constructor
 * derives the user's role, the last message and its date from the given room, then a store
 * listener keeps the member list current through onStoredRoom(). Mouse events lead to open() or
 * openActionSheet(), whose buttons spawn coroutines that call StudyRoomService and report through
 * roomSnack(). A card can be destroyed while such a coroutine waits, so each one holds what it
 * needs afterwards in locals or tests a QPointer before touching members.
 */
#include "screens/rooms/study_room_card.h"

#include "common/log.h"
#include "common/spawn.h"
#include "screens/rooms/chat_screen.h"
#include "models/room_message.h"
#include "screens/rooms/room_widgets.h"
#include "services/study_room_service.h"
#include "toolkit/clock.h"
#include "toolkit/dialogs.h"
#include "toolkit/navigator.h"
#include "toolkit/theme.h"
#include "utils/session.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The sets below are filled by position, so a new text has to be added at the same place in all
// three languages.
struct CardTexts {
    // notifyOn is the text shown while notifications are on, so it offers to turn them off;
    // notifyOff is the reverse.
    QString members, specialities, join, cancel, del, exit, notifyOn, notifyOff, copy;
};

// The Arabic test comes first, then the exact code "FR"; every other code gets English.
CardTexts cardTexts(const QString& code)
{
    if (isArabicEdition(code))
        return {"الأعضاء", "التخصصات", "انضم", "إلغاء الطلب", "حذف الغرفة", "الخروج من الغرفة", "إيقاف الإشعارات",
                "تفعيل الإشعارات", "نسخ معرف الغرفة"};
    if (code == QLatin1String("FR"))
        return {"Membres", "Spécialités", "Rejoindre", "Annuler la demande", "Supprimer la salle", "Quitter la salle",
                "Désactiver les notifications", "Activer les notifications", "Copier l'ID de la salle"};
    return {"Members", "Specialties", "Join", "Cancel Request", "Delete Room", "Exit Room", "Turn Off Notifications",
            "Turn On Notifications", "Copy Room ID"};
}

QLabel* cardLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Titles and descriptions come from the room's data. Without this, QLabel would guess the
    // format and could render markup found in them instead of showing it literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The role flags read m_room and m_uid, not the parameters, which have been moved from by then.
// This works because members are initialised in declaration order, so m_room and m_uid must stay
// declared before the flags.
StudyRoomCard::StudyRoomCard(StudyRoom room, QString uid, QString countryCode, QWidget* parent)
    : QWidget(parent)
    , m_room(std::move(room))
    , m_uid(std::move(uid))
    , m_countryCode(std::move(countryCode))
    , m_senderName(session().username())
    , m_isOwner(m_room.ownerUid == m_uid)
    , m_isCurrentUserMember(m_room.memberUids.contains(m_uid))
    , m_hasJoinRequest(m_room.joinRequests.contains(m_uid))
    , m_notifyActive(m_room.notifyUids.contains(m_uid))
    , m_title(new ElidedLabel(this))
    , m_detail(new ElidedLabel(this))
    , m_date(new QLabel(this))
{
    setObjectName(QStringLiteral("StudyRoomCard"));
    setCursor(Qt::PointingHandCursor);
    // A missing message leaves the content empty, and a date that is absent, not text or
    // unparsable leaves m_formattedDate empty. refreshDetail() takes either as a reason to hide
    // the date label.
    if (m_room.lastmessage) {
        m_lastMessageContent = m_room.lastmessage->value(QStringLiteral("content")).toString();
        if (const cloud::Value* date = m_room.lastmessage->find(QStringLiteral("dateOfSend")); date && date->isText())
            m_lastMessageTime = parseDateOfSend(date->asText());
        if (m_lastMessageTime.isValid())
            m_formattedDate = formatDateTime(m_lastMessageTime, toolkit::now());
    }

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(new RoomAvatar(m_room, this), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QFont titleFont = font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setObjectName(QStringLiteral("roomTitle"));
    m_title->setText(m_room.title);
    texts->addWidget(m_title);
    auto* detailRow = new QHBoxLayout;
    QFont detailFont = font();
    detailFont.setPixelSize(13);
    m_detail->setFont(detailFont);
    m_detail->setObjectName(QStringLiteral("roomDetail"));
    m_detail->setColor(toolkit::theme().bodyMedium);
    m_detail->setText(detailText());
    detailRow->addWidget(m_detail, 1);
    QFont dateFont = font();
    dateFont.setPixelSize(11);
    dateFont.setBold(true);
    m_date->setFont(dateFont);
    m_date->setObjectName(QStringLiteral("roomDate"));
    m_date->setTextFormat(Qt::PlainText);
    m_date->setText(m_formattedDate);
    // Decides whether the date is visible. The label already has the card as its parent, so
    // showing it here cannot open it as a window of its own.
    refreshDetail();
    detailRow->addWidget(m_date);
    texts->addLayout(detailRow);
    row->addLayout(texts, 1);

    // A left press held for 500 ms counts as a long press. The sheet then opens while the button
    // is still down, and m_longPressed tells the release that follows not to open the room as
    // well.
    m_pressTimer.setSingleShot(true);
    m_pressTimer.setInterval(500);
    connect(&m_pressTimer, &QTimer::timeout, this, [this] {
        m_longPressed = true;
        openActionSheet();
    });
    // Without a default store the card works from the room it was given and follows nothing. The
    // registration is kept in a member so that it lasts as long as the card.
    if (StudyRoomService::defaultStoreReady()) {
        const StudyRoomService service(m_uid, m_countryCode);
        m_roomListener = service.chatRoomRef(m_room.roomId)
                             .snapshots(
                                 this, [this](const cloud::DocumentSnapshot& room) { onStoredRoom(room); },
                                 [](const cloud::Error& e) {
                                     velnor::logLine(QStringLiteral("Error following the room: ") + e.text());
                                 });
    }
}

// Takes over only the member list from the stored room; title, description, last message, join
// requests and notification state keep their values from construction.
void StudyRoomCard::onStoredRoom(const cloud::DocumentSnapshot& room)
{
    // A room that is gone keeps its card as it was until the list is built anew.
    if (!room.exists())
        return;
    const cloud::Value* members = room.field(QStringLiteral("memberUids"));
    // A room without the field counts as having no members, which turns the current user into a
    // non-member here.
    m_room.memberUids = members ? members->toStringList() : QStringList();
    m_isCurrentUserMember = m_room.memberUids.contains(m_uid);
    refreshDetail();
}

// Called after each change of membership, since both the text and the date depend on it. The date
// needs a message, a usable time, and a user who is a member or the owner.
void StudyRoomCard::refreshDetail()
{
    m_detail->setText(detailText());
    m_date->setVisible(!m_lastMessageContent.isEmpty() && (m_isCurrentUserMember || m_isOwner)
                       && !m_formattedDate.isEmpty());
}

QString StudyRoomCard::detailText() const
{
    // The && binds tighter than the ?:, so a member of a room with no messages yet falls back to
    // the description, just as a non-member does.
    return m_isCurrentUserMember && !m_lastMessageContent.isEmpty() ? m_lastMessageContent : m_room.description;
}

// Picks the format by elapsed time, not by calendar day: a message from 23:00 read at 01:00 is two
// hours old and still shows as "11:00 PM". The names are English in every edition because the
// locale is fixed.
QString StudyRoomCard::formatDateTime(const QDateTime& time, const QDateTime& now)
{
    static constexpr qint64 kDayMicros = 86400LL * 1000 * 1000;
    // Integer division drops the started day. 36 hours are 129,600,000 ms, times 1000 is
    // 129,600,000,000 µs, which gives 1 and so "d MMM"; 23 hours give 0. A time ahead of now gives
    // zero or less and is shown as a clock time.
    const qint64 days = (now.toMSecsSinceEpoch() - time.toMSecsSinceEpoch()) * 1000 / kDayMicros;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime local = time.toLocalTime();
    if (days < 1)
        return english.toString(local, QStringLiteral("h:mm AP"));
    if (days < 365)
        return english.toString(local, QStringLiteral("d MMM"));
    return english.toString(local, QStringLiteral("dd.MM.yyyy"));
}

void StudyRoomCard::mousePressEvent(QMouseEvent* event)
{
    // Only the left button starts the long-press timer; clearing the flag here makes each press
    // start afresh, whatever the last one did.
    if (event->button() == Qt::LeftButton) {
        m_longPressed = false;
        m_pressTimer.start();
    }
    QWidget::mousePressEvent(event);
}

void StudyRoomCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const bool wasLong = m_longPressed;
        // Stopping the timer turns a short press into a tap: released after 200 ms, the timer
        // never fires and open() runs. After 700 ms it has already fired at 500, so nothing more
        // happens. Releasing outside the card cancels the tap too.
        m_pressTimer.stop();
        if (!wasLong && rect().contains(event->position().toPoint()))
            open();
    }
    QWidget::mouseReleaseEvent(event);
}

void StudyRoomCard::contextMenuEvent(QContextMenuEvent*)
{
    // Keeps a left press that is still being timed from opening a second sheet on top of this one.
    m_pressTimer.stop();
    openActionSheet();
}

// Uses the membership as last reported by the listener, so a user accepted after the list was
// loaded gets into the chat without a reload.
void StudyRoomCard::open()
{
    if (m_isCurrentUserMember || m_isOwner) {
        if (auto* nav = toolkit::Navigator::of(this))
            nav->push(new ChatScreen(m_room, m_countryCode, m_senderName));
        return;
    }
    showRoomInfo();
}

// Builds the sheet for users who are neither member nor owner. Its lines are a snapshot: the
// member count is the one known at opening, and only the button's text changes afterwards.
void StudyRoomCard::showRoomInfo()
{
    const CardTexts t = cardTexts(m_countryCode);
    auto* sheet = new RoomSheet(isArabicEdition(m_countryCode));
    sheet->setObjectName(QStringLiteral("roomInfoSheet"));
    auto* title = cardLabel(m_room.title, sheet);
    QFont f = title->font();
    f.setPixelSize(20);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    sheet->rows()->addWidget(title);
    auto* members = cardLabel(QStringLiteral("•  ") + QString::number(m_room.memberUids.size()) + QLatin1Char(' ')
                                   + t.members,
                               sheet);
    members->setObjectName(QStringLiteral("membersLine"));
    sheet->rows()->addWidget(members);
    auto* description = cardLabel(QStringLiteral("•  ") + m_room.description, sheet);
    description->setObjectName(QStringLiteral("descriptionLine"));
    sheet->rows()->addWidget(description);
    auto* specialities = cardLabel(QStringLiteral("•  ") + t.specialities + QStringLiteral(": ") + m_room.speciality,
                                    sheet);
    specialities->setObjectName(QStringLiteral("specialitiesLine"));
    sheet->rows()->addWidget(specialities);
    auto* button = new QPushButton(sheet);
    button->setObjectName(QStringLiteral("joinButton"));
    // The action is chosen at click time from m_hasJoinRequest, so one button serves for joining
    // and cancelling while the sheet stays open. With the card as context, the click does nothing
    // once the card is gone.
    connect(button, &QPushButton::clicked, this, [this] {
        if (m_hasJoinRequest)
            velnor::spawn(cancelJoinRequest());
        else
            velnor::spawn(joinRoom());
    });
    sheet->rows()->addSpacing(8);
    sheet->rows()->addWidget(button);
    // Must be set before refreshJoinButton(), which finds the button through this pointer and
    // gives it its first text.
    m_joinButton = button;
    m_sheet = sheet;
    refreshJoinButton();
    sheet->showOver(this);
}

void StudyRoomCard::refreshJoinButton()
{
    // Null when no information sheet has been opened or its button has been destroyed; the flag
    // alone then carries the state to the next sheet.
    if (!m_joinButton)
        return;
    const CardTexts t = cardTexts(m_countryCode);
    m_joinButton->setText(m_hasJoinRequest ? t.cancel : t.join);
}

// Flips the request state first and asks the service afterwards, so the button offers to cancel at
// once. Only an exception takes that back; each returned outcome counts as an answer and just
// selects the message.
QCoro::Task<> StudyRoomCard::joinRoom()
{
    QPointer<StudyRoomCard> self(this);
    // roomSnack() takes this guarded pointer so that the result is still reported, on the main
    // page, if the card disappears during the await.
    QPointer<QWidget> page(this);
    m_hasJoinRequest = true;
    refreshJoinButton();
    const qint64 roomId = m_room.roomId;
    QString message;
    bool failed = false;
    try {
        StudyRoomService service(m_uid, m_countryCode);
        const JoinOutcome outcome = co_await service.joinRoom(roomId);
        message = outcome == JoinOutcome::Sent               ? QStringLiteral("Join request sent")
                  : outcome == JoinOutcome::AlreadyRequested ? QStringLiteral("You have already requested to join this room")
                                                             : QStringLiteral("You are already a member of this room");
    } catch (const std::exception&) {
        failed = true;
        velnor::logLine(QStringLiteral("Error sending join request: ") + velnor::currentExceptionText());
        message = QStringLiteral("Failed to send join request");
    }
    // The rollback touches members, so it needs a card that still exists; the message below does
    // not.
    if (self && failed) {
        m_hasJoinRequest = false;
        refreshJoinButton();
    }
    roomSnack(page, message);
}

// The mirror of joinRoom(): the flag is cleared before the call and set again if the call throws
// and the card is still there.
QCoro::Task<> StudyRoomCard::cancelJoinRequest()
{
    QPointer<StudyRoomCard> self(this);
    QPointer<QWidget> page(this);
    m_hasJoinRequest = false;
    refreshJoinButton();
    const qint64 roomId = m_room.roomId;
    try {
        StudyRoomService service(m_uid, m_countryCode);
        co_await service.cancelJoinRequest(roomId);
        roomSnack(page, QStringLiteral("Join request canceled"));
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error canceling join request: ") + velnor::currentExceptionText());
        if (self) {
            m_hasJoinRequest = true;
            refreshJoinButton();
        }
        roomSnack(page, QStringLiteral("Failed to cancel join request"));
    }
}

// Entries depend on the role and add up: an owner who is also a member gets delete, exit, the
// notification switch and copy, while a user who is neither gets copy alone.
void StudyRoomCard::openActionSheet()
{
    const CardTexts t = cardTexts(m_countryCode);
    auto* sheet = new RoomSheet(isArabicEdition(m_countryCode));
    sheet->setObjectName(QStringLiteral("roomActionSheet"));
    // The entry handlers belong to the card, which can outlive the sheet, so they close it through
    // this guard. They close it before going on, so a confirmation dialog does not appear together
    // with the sheet.
    QPointer<RoomSheet> guard(sheet);
    if (m_isOwner)
        sheet->rows()->addWidget(makeSheetEntry(QStringLiteral("deleteEntry"), t.del, this, [this, guard] {
            if (guard)
                guard->close();
            velnor::spawn(confirmDelete());
        }));
    if (m_isCurrentUserMember) {
        sheet->rows()->addWidget(makeSheetEntry(QStringLiteral("exitEntry"), t.exit, this, [this, guard] {
            if (guard)
                guard->close();
            velnor::spawn(confirmLeave());
        }));
        auto* toggle = new QCheckBox(m_notifyActive ? t.notifyOn : t.notifyOff, sheet);
        toggle->setObjectName(QStringLiteral("notifySwitch"));
        // Set before the connection below; otherwise showing an already active switch would count
        // as a change and write the setting again.
        toggle->setChecked(m_notifyActive);
        // The texts are captured by value because the local set ends with this function, long
        // before the switch is used. The switch itself can be captured as a plain pointer, being
        // the sender of the signal.
        connect(toggle, &QCheckBox::toggled, this, [this, toggle, t](bool on) {
            toggle->setText(on ? t.notifyOn : t.notifyOff);
            velnor::spawn(setNotifications(on));
        });
        sheet->rows()->addWidget(toggle);
    }
    sheet->rows()->addWidget(makeSheetEntry(QStringLiteral("copyEntry"), t.copy, this, [this, guard] {
        if (guard)
            guard->close();
        copyRoomId();
    }));
    m_sheet = sheet;
    sheet->showOver(this);
}

QCoro::Task<> StudyRoomCard::setNotifications(bool on)
{
    QPointer<QWidget> page(this);
    // Stored before the write, so an action sheet opened while the write is pending already shows
    // the new choice.
    m_notifyActive = on;
    velnor::logLine(QStringLiteral("notifyActive updated to: ") + (on ? QStringLiteral("true") : QStringLiteral("false")));
    const qint64 roomId = m_room.roomId;
    try {
        StudyRoomService service(m_uid, m_countryCode);
        co_await service.setNotify(roomId, on);
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error updating notification settings: ") + velnor::currentExceptionText());
        roomSnack(page, QStringLiteral("Failed to update notification settings"));
    }
}

void StudyRoomCard::copyRoomId()
{
    QApplication::clipboard()->setText(m_room.idText());
    roomSnack(this, QStringLiteral("Room ID copied"));
}

QCoro::Task<> StudyRoomCard::confirmLeave()
{
    QPointer<StudyRoomCard> self(this);
    const bool ar = isArabicEdition(m_countryCode);
    const bool yes = co_await toolkit::showConfirmDialog(
        this, ar ? QStringLiteral("الخروج من الغرفة") : QStringLiteral("Quiter la salle"),
        ar ? QStringLiteral("هل متاكد من خروجك نهائيا من الغرفة؟") : QStringLiteral("Etes-vous sur de pouvoir quitter la salle"),
        ar ? QStringLiteral("نعم") : QStringLiteral("Oui"), ar ? QStringLiteral("الغاء") : QStringLiteral("Annuler"), ar);
    // The dialog can stay open for any length of time. leaveRoom() runs on this card, so a yes
    // only counts while the card exists.
    if (yes && self)
        co_await leaveRoom();
}

QCoro::Task<> StudyRoomCard::confirmDelete()
{
    QPointer<StudyRoomCard> self(this);
    const bool ar = isArabicEdition(m_countryCode);
    const bool yes = co_await toolkit::showConfirmDialog(
        this, ar ? QStringLiteral("حذف الغرفة") : QStringLiteral("Supprimer la salle"),
        ar ? QStringLiteral("هل متاكد من انك تريد حذف الغرفة نهائيا؟")
           : QStringLiteral("Etes-vous sur de vouloir supprimer la salle?"),
        ar ? QStringLiteral("حذف") : QStringLiteral("Supprimer"), ar ? QStringLiteral("الغاء") : QStringLiteral("Annuler"),
        ar);
    // As with leaving, the card may have gone while the question was open, and deleteRoom() reads
    // its members right at the start.
    if (yes && self)
        co_await deleteRoom();
}

// Leaves the card's own membership flag alone; where the listener runs, the changed member list
// comes back through onStoredRoom() and updates the row.
QCoro::Task<> StudyRoomCard::leaveRoom()
{
    QPointer<QWidget> page(this);
    const qint64 roomId = m_room.roomId;
    try {
        StudyRoomService service(m_uid, m_countryCode);
        co_await service.leaveRoom(roomId);
        roomSnack(page, QStringLiteral("You left the room"));
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error leaving room: ") + velnor::currentExceptionText());
        roomSnack(page, QStringLiteral("Failed to leave the room"));
    }
}

QCoro::Task<> StudyRoomCard::deleteRoom()
{
    QPointer<QWidget> page(this);
    const qint64 roomId = m_room.roomId;
    // Copied because a second service is built after the await, when the deletion may already have
    // removed this card from its list.
    const QString countryCode = m_countryCode;
    const QString uid = m_uid;
    QStringList members;
    try {
        StudyRoomService service(uid, countryCode);
        // The returned members are kept for the cleanup below, which gets them from here because
        // the room itself has been deleted by then.
        members = co_await service.deleteRoom(roomId);
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error deleting room: ") + velnor::currentExceptionText());
        roomSnack(page, QStringLiteral("Failed to delete room"));
        co_return;
    }
    // Success is reported as soon as the room is deleted; the user does not wait for the cleanup
    // that follows. After a failed deletion the cleanup is never reached.
    roomSnack(page, QStringLiteral("Room deleted successfully"));
    StudyRoomService service(uid, countryCode);
    co_await service.cleanUpDeletedRoom(roomId, members);
}
