#pragma once
// The average calculator of one stream: a grade field per subject (the two
// optional subjects with a check box) and the weighted average under them.
// Nothing is stored; the grades live as long as the page.
#include "screens/tools/coefficient_tables.h"
#include "toolkit/scaffold.h"

#include <QHash>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;

class GradeCalculationScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit GradeCalculationScreen(QString stream, QWidget* parent = nullptr);

    double calculateAverage() const;

    // For tests and the look: the widgets of one subject.
    QLineEdit* gradeField(const QString& subject) const { return m_gradeControllers.value(subject); }
    // The message under a grade field after an edit the rules changed or
    // refused; empty while none is shown.
    QString gradeMessage(const QString& subject) const;
    QCheckBox* includeBox(const QString& subject) const { return m_includeBoxes.value(subject); }
    QString averageText() const;

private:
    QFrame* buildSubjectCard(const studytools::SubjectCoefficient& subject);
    void onGradeEdited(const QString& subject, const QString& text);
    void setIncluded(const QString& subject, bool included);
    void redraw();
    void styleCard(const QString& subject);

    QString m_stream;
    QList<studytools::SubjectCoefficient> m_subjects;
    QHash<QString, QLineEdit*> m_gradeControllers;
    QHash<QString, QString> m_acceptedText;   // the last text each field accepted
    QHash<QString, QLabel*> m_gradeMessages;
    QHash<QString, bool> m_includeMaterial;
    QHash<QString, QCheckBox*> m_includeBoxes;
    QHash<QString, QFrame*> m_cards;
    QLabel* m_average = nullptr;
};
