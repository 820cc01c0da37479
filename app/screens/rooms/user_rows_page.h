#pragma once
// A room page that lists users one row each (the owner's join requests, the
// members): a row shows a spinner until the user's document has been read,
// then what the page puts in it.
#include "cloud/core/value.h"
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>
#include <QHash>

class QHBoxLayout;
class QVBoxLayout;

class UserRowsPage : public toolkit::Scaffold {
    Q_OBJECT
public:
    // The row of a user (nullptr when it has none).
    QWidget* row(const QString& uid) const { return m_rows.value(uid); }

protected:
    UserRowsPage(const QString& objectName, const QString& title, QWidget* parent);

    // Adds a row named rowName for uid at the end of the list and reads the
    // user's document to fill it.
    void addUserRow(const QString& uid, const QString& rowName);
    // Takes the row of uid out of the list (the caller deletes it).
    QWidget* takeRow(const QString& uid) { return m_rows.take(uid); }
    // Fills the emptied row of uid once the user's document has been read
    // (an empty map when it could not be).
    virtual void fillUserRow(const QString& uid, QWidget* row, QHBoxLayout* layout, const cloud::ValueMap& data) = 0;

private:
    QCoro::Task<> fillRow(QString uid);

    QVBoxLayout* m_list;
    QHash<QString, QWidget*> m_rows;
};
