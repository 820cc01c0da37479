#pragma once
// The course form's titled card: the title in bold above its children, on a
// dark rounded card.
#include <QFrame>
#include <QList>

class QLabel;
class QVBoxLayout;

class SectionCard : public QFrame {
    Q_OBJECT
public:
    SectionCard(const QString& title, const QList<QWidget*>& children, QWidget* parent = nullptr);

    QString title() const;
    // Adds one more child at the bottom.
    void addChild(QWidget* child);

private:
    QLabel* m_title = nullptr;
    QVBoxLayout* m_column = nullptr;
};
