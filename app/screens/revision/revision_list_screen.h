#pragma once
// The frame of a revision list screen: titled "قائمة المراجعة", it shows the rows
// of its tool's table that the stored revision list holds, read when the screen
// opens, in table order and once each; or a centred message when there is none.
// Each card can be swiped off to either side; after the user confirms, the card
// leaves the screen and its key leaves the stored list (every copy of it).
#include "toolkit/scaffold.h"

#include <QList>
#include <QStringList>

class QLabel;
class QVBoxLayout;

namespace toolkit {
class Dismissible;
}

namespace revision {

class RevisionListScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    struct Entry {
        QString key;
        QWidget* card;
    };

    // The keys of the cards on screen, top to bottom.
    QStringList shownKeys() const;
    toolkit::Dismissible* cardFor(const QString& key) const;
    // The message shown when the screen opened with no row; null otherwise.
    QLabel* emptyMessage() const { return m_empty; }

protected:
    // `entries` are the rows to show; `question` is asked before a removal.
    RevisionListScreen(const QString& emptyText, QString question, QList<Entry> entries, QWidget* parent);

private:
    void remove(toolkit::Dismissible* card, const QString& key);

    QString m_question;
    QList<toolkit::Dismissible*> m_cards;
    QLabel* m_empty = nullptr;
};

// The title of the dialog that confirms a removal.
QString confirmTitle();

} // namespace revision
