/*
 * Stacks a bold title and the given widgets in one column. The constructor adds the title first
 * and passes the children through addChild() in list order, so widgets added later land below
 * them.
 */
#include "screens/tutorials/section_card.h"

#include <QLabel>
#include <QVBoxLayout>

SectionCard::SectionCard(const QString& title, const QList<QWidget*>& children, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("sectionCard"));
    // The selectors start from the object name set above, so the background and rounded corners
    // apply to this card and not to frames nested in it.
    setStyleSheet(QStringLiteral(
        "#sectionCard { background: #1F2933; border-radius: 14px; }"
        "#sectionCard QLabel, #sectionCard QCheckBox { color: #ECEFF1; background: transparent; }"
        "#sectionCard QCheckBox::indicator { width: 16px; height: 16px; border: 1px solid #B0BEC5;"
        " border-radius: 3px; background: #FFFFFF; }"
        "#sectionCard QCheckBox::indicator:checked { background: #2196F3; border-color: #2196F3; }"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 14, 16, 16);
    m_column->setSpacing(10);
    m_title = new QLabel(title);
    m_title->setTextFormat(Qt::PlainText);
    QFont font = m_title->font();
    font.setBold(true);
    font.setPixelSize(18);
    m_title->setFont(font);
    m_column->addWidget(m_title);
    for (QWidget* child : children)
        addChild(child);
}

QString SectionCard::title() const { return m_title->text(); }

// Adding to the layout makes the card the child's parent, so the child is deleted with the card.
void SectionCard::addChild(QWidget* child) { m_column->addWidget(child); }
