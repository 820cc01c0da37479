#pragma once
// Changes the signed-in user's password after checking the current one again.
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>

class QAbstractButton;

namespace settings {
class LabelledField;
}
namespace toolkit {
class TextEditingController;
}

class EditPasswordScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit EditPasswordScreen(QWidget* parent = nullptr);

    settings::LabelledField* oldField() const { return m_oldField; }
    settings::LabelledField* newField() const { return m_newField; }
    settings::LabelledField* confirmField() const { return m_confirmField; }
    QAbstractButton* modifyButton() const { return m_modify; }

    // Re-authenticates with the old password, then sets the new one; on
    // success says so and closes the page, on failure shows why and stays.
    QCoro::Task<> _updatePassword();

private:
    toolkit::TextEditingController* m_old;
    toolkit::TextEditingController* m_new;
    toolkit::TextEditingController* m_confirm;
    settings::LabelledField* m_oldField = nullptr;
    settings::LabelledField* m_newField = nullptr;
    settings::LabelledField* m_confirmField = nullptr;
    QAbstractButton* m_modify = nullptr;
};
