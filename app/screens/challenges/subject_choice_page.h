#pragma once
// The choice of subjects and chapters before a duel, for both variants: the
// player's stream decides what is offered; the choice is saved with the
// search's start, then the waiting screen opens (once per press).
#include "models/duel_records.h"
#include "screens/challenges/duel_variant.h"
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>

class QAbstractButton;
class QCheckBox;
class QStackedLayout;
class QVBoxLayout;

namespace duel {

class SubjectChoicePage : public toolkit::Scaffold {
    Q_OBJECT
public:
    SubjectChoicePage(const DuelVariant& variant, QWidget* parent = nullptr);

    const QString& streamCode() const { return m_code; }
    const QStringList& offeredSubjects() const { return m_subjects; }
    QStringList offeredChapters(const QString& subject) const { return m_chapters.value(subject); }
    // The tick boxes, for tests: the select-all box, a subject's header box,
    // a subject's select-all-chapters box, a chapter's box.
    QCheckBox* selectAllBox() const { return m_selectAll; }
    QCheckBox* subjectBox(const QString& subject) const;
    QCheckBox* allChaptersBox(const QString& subject) const;
    QCheckBox* chapterBox(const QString& subject, const QString& chapter) const;
    QAbstractButton* okButton() const { return m_ok; }

    // The ticked subjects with their ticked chapters, in table order.
    Selections selections() const;

    QCoro::Task<> _fetchUserSpecialtyAndSetup();
    void _setupMaterialsAndChapters();
    void onOk();

private:
    static QCoro::Task<> fetch(QPointer<SubjectChoicePage> self);
    static QCoro::Task<> saveAndSearch(QPointer<SubjectChoicePage> self);
    void buildList();
    void refreshBoxes();
    void setSubject(const QString& subject, bool on);

    const DuelVariant& m_variant;
    QString m_uid;
    QString m_code;
    QStringList m_subjects;
    QHash<QString, QStringList> m_chapters;
    QHash<QString, bool> m_subjectMarks;
    QHash<QString, QHash<QString, bool>> m_chapterMarks;
    bool m_saving = false;
    bool m_updating = false;

    QStackedLayout* m_stack = nullptr;
    QWidget* m_list = nullptr;
    QCheckBox* m_selectAll = nullptr;
    QHash<QString, QCheckBox*> m_subjectBoxes;
    QHash<QString, QCheckBox*> m_allChapterBoxes;
    QHash<QString, QHash<QString, QCheckBox*>> m_chapterBoxes;
    QAbstractButton* m_ok = nullptr;
};

} // namespace duel
