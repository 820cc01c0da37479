#pragma once
// The menu body of a revision tool: the notice, then three full-width buttons
// (the tool's list, its self-test and its revision list), each pushing its
// screen onto the navigator. The menu reads the revision list each time it is
// built and holds what it read; the revision list screens read the stored list
// themselves when they open, so they never show a stale copy.
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class QPushButton;

namespace revision {

struct MenuEntry {
    QString iconName;
    QString label;
    std::function<QWidget*()> open;   // builds the screen to push
};

class RevisionMenu : public QWidget {
    Q_OBJECT
public:
    RevisionMenu(QStringList revisionList, QList<MenuEntry> entries, QWidget* parent = nullptr);

    // The revision list as the menu last read it.
    const QStringList& revisionList() const { return m_revisionList; }
    QPushButton* button(int index) const { return m_buttons.value(index); }

    void _initRevisionList();

private:
    QStringList m_revisionList;
    QList<QPushButton*> m_buttons;
};

// The text of the notice at the top of every menu.
QString menuNotice();

} // namespace revision
