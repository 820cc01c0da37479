/*
 * Each added user gets a row with a spinner at once, and a coroutine then reads the user's data
 * and hands the emptied row to the subclass. The uid-to-row map joins the two steps. A row taken
 * out of it during the read is left alone.
 */
#include "screens/rooms/user_rows_page.h"

#include "common/spawn.h"
#include "services/study_room_service.h"
#include "toolkit/progress_indicator.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

UserRowsPage::UserRowsPage(const QString& objectName, const QString& title, QWidget* parent)
    : toolkit::Scaffold(parent)
{
    setObjectName(objectName);
    setTitle(title);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    m_list = new QVBoxLayout(content);
    m_list->addStretch(1);
    scroll->setWidget(content);
    setBody(scroll);
}

void UserRowsPage::addUserRow(const QString& uid, const QString& rowName)
{
    auto* row = new QWidget;
    row->setObjectName(rowName);
    auto* layout = new QHBoxLayout(row);
    layout->addWidget(new toolkit::CircularProgressIndicator(row, 24));
    // The stretch stays last, so count() - 1 is the slot just above it: with two rows count() is 3
    // and the new row goes in at 2.
    m_list->insertWidget(m_list->count() - 1, row);
    m_rows.insert(uid, row);
    velnor::spawn(fillRow(uid));
}

QCoro::Task<> UserRowsPage::fillRow(QString uid)
{
    QPointer<UserRowsPage> self(this);
    const cloud::ValueMap data = co_await getRoomUserData(uid);
    if (!self)
        co_return;
    QWidget* row = m_rows.value(uid);
    if (!row)
        co_return;
    // Direct children only; the layout is not a widget, so it stays for the new content.
    qDeleteAll(row->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    fillUserRow(uid, row, static_cast<QHBoxLayout*>(row->layout()), data);
}
