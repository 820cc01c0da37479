#pragma once
// The teacher's editor of a published course: title, description, price,
// notes, plan and the active switch, saved together with the plan's shares of
// the price, and the first cover picture, replaced at once through the 7:3
// crop page. Opened from the teacher's course list with the course
// document's data (which holds `tutorialID`); a successful save closes it
// with the written keys as the page's result.
#include "services/tutorial_price.h"

#include "cloud/core/value.h"
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>

class DropdownButtonInputAR;
class QAbstractButton;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
namespace toolkit {
class TextEditingController;
}

class TutorialDetailScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit TutorialDetailScreen(cloud::ValueMap tutorial, QWidget* parent = nullptr);

    // The plan labels in the order the drop-down offers them.
    static QStringList planLabels();
    // The text the price field starts with: a stored real as its shortest text
    // ("1500.0"), a whole number as is, empty when absent.
    static QString priceText(const cloud::Value* price);

    // The course map as the editor holds it (photoUrls follow a cover change).
    const cloud::ValueMap& tutorial() const { return m_tutorial; }
    bool isChanged() const { return m_changed; }
    bool feesLoaded() const { return m_feesLoaded; }
    const TutorialFees& fees() const { return m_fees; }

    QLineEdit* titleField() const { return m_title; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    QLineEdit* priceField() const { return m_price; }
    QPlainTextEdit* notesField() const { return m_notes; }
    DropdownButtonInputAR* planField() const { return m_planField; }
    QAbstractButton* activeSwitch() const { return m_activeSwitch; }
    QPushButton* coverButton() const { return m_coverButton; }
    QPushButton* saveButton() const { return m_saveButton; }

    // What the two buttons run.
    QCoro::Task<> saveChanges();
    QCoro::Task<> updateFirstPhoto();

private:
    QCoro::Task<> loadFees();
    void choosePlan(const QString& label);
    void checkForChanges();
    void refreshButtons();
    void applyTheme();
    QString storedText(const QString& key) const;

    cloud::ValueMap m_tutorial;
    QString m_tutorialId;
    TutorialFees m_fees;
    bool m_feesLoaded = false;
    QString m_plan;
    bool m_changed = false;
    bool m_saving = false;
    bool m_changingCover = false;

    toolkit::TextEditingController* m_titleController = nullptr;
    toolkit::TextEditingController* m_priceController = nullptr;
    QLineEdit* m_title = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QLineEdit* m_price = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    DropdownButtonInputAR* m_planField = nullptr;
    QAbstractButton* m_activeSwitch = nullptr;
    QPushButton* m_coverButton = nullptr;
    QPushButton* m_saveButton = nullptr;
};
