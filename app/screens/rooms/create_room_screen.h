#pragma once
// The room-creation form, shown in a dialog: title, description and, in the
// "DZ" edition, the specialities the room is meant for. The create button is
// off while the room is being written.
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>
#include <QStringList>

class QCheckBox;
class QPushButton;
class QVBoxLayout;
namespace toolkit {
class TextEditingController;
}

// The nine streams of the "DZ" edition, in their fixed order.
const QStringList& roomSpecialities();
// The specialities joined with ", "; the empty text for none.
QString convertListToCommaSeparatedString(const QStringList& list);

class CreateRoomScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit CreateRoomScreen(QString countryCode, QWidget* parent = nullptr);

    toolkit::TextEditingController* titleController() const { return m_title; }
    toolkit::TextEditingController* descriptionController() const { return m_description; }
    QCheckBox* allSpecialitiesBox() const { return m_allBox; }
    QCheckBox* specialityBox(const QString& speciality) const;
    QPushButton* createButton() const { return m_create; }
    QStringList selectedSpecialities() const { return m_selected; }

    QCoro::Task<> createRoom();

private:
    void setAll(bool all);

    QString m_countryCode;
    toolkit::TextEditingController* m_title;
    toolkit::TextEditingController* m_description;
    bool m_all = true;
    QStringList m_selected;
    QCheckBox* m_allBox = nullptr;
    QList<QCheckBox*> m_boxes;
    QPushButton* m_create;
};

// Shows CreateRoomScreen in a dialog over the page of `context`; not awaited.
void showCreateRoomDialog(QWidget* context, const QString& countryCode);
