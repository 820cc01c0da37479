#pragma once
// The entry fields of the planner's add and edit dialogs. A new form has empty
// fields; an edit form starts from the task's values. Tapping the date field
// opens a date picker; the field also accepts typing.
#include "models/task.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QLineEdit;

class TaskForm : public QWidget {
    Q_OBJECT
public:
    // `subjects`: the stream's subjects (no subject drop-down when empty).
    // `existing`: the task being edited, or nullptr for a new task.
    TaskForm(QStringList subjects, const Task* existing, QWidget* parent = nullptr);

    static QDate pickerFirstDay() { return {2000, 1, 1}; }
    static QDate pickerLastDay() { return {2101, 1, 1}; }

    QLineEdit* titleField() const { return m_title; }
    QLineEdit* unitField() const { return m_unit; }
    QLineEdit* hoursField() const { return m_hours; }
    QLineEdit* minutesField() const { return m_minutes; }
    QLineEdit* dateField() const { return m_date; }
    QComboBox* subjectBox() const { return m_subjectBox; }
    QComboBox* studyTypeBox() const { return m_studyTypeBox; }

    // The date field read as an ISO-8601 date; nothing when empty or not a date.
    std::optional<MicroDateTime> readDate() const;
    // Reads the date like readDate(); when there is none, says why under the
    // date field.
    std::optional<MicroDateTime> readDateOrExplain();
    // The message under the date field; empty while none is shown.
    QString dateMessage() const;
    // Hours and minutes; a field that is not a whole number counts 0.
    std::chrono::minutes readDuration() const;
    // The chosen subject (the task's own one in an edit form until another is
    // chosen), or empty.
    QString chosenSubject() const { return m_subject; }
    // The chosen kind of study, or the default kind when none was chosen.
    QString chosenStudyType() const;

    // What a tap on the date field does; `picked` is what the picker returned
    // (tests call pickDate directly).
    void openDatePicker();
    void pickDate(QDate picked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* addField(const QString& label, QWidget* parent);

    const bool m_editing;
    QDate m_storedDay;         // edit form: the task's day
    QString m_subject;
    QString m_studyType;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_unit = nullptr;
    QLineEdit* m_hours = nullptr;
    QLineEdit* m_minutes = nullptr;
    QLineEdit* m_date = nullptr;
    class QLabel* m_dateMessage = nullptr;
    QComboBox* m_subjectBox = nullptr;
    QComboBox* m_studyTypeBox = nullptr;
};
