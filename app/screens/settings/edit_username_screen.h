#pragma once
// Changes the signed-in user's name in users/{uid}. The session values keep
// the previous name until the user is loaded again.
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>

class QAbstractButton;

namespace settings {
class LabelledField;
}
namespace toolkit {
class TextEditingController;
}

class EditUsernameScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    // Takes ownership of `controller`.
    EditUsernameScreen(QString uid, toolkit::TextEditingController* controller);

    QString uid() const { return m_uid; }
    settings::LabelledField* field() const { return m_field; }
    QAbstractButton* modifyButton() const { return m_modify; }

    // Writes the field's text, as typed, as the user name; on success says so
    // and closes the page, on failure shows why and stays.
    QCoro::Task<> _updateUsername();

private:
    QString m_uid;
    toolkit::TextEditingController* m_controller;
    settings::LabelledField* m_field = nullptr;
    QAbstractButton* m_modify = nullptr;
};
