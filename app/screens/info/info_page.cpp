/*
 * Provides a scrolling column that derived pages fill from their constructors with texts, gaps and
 * sections. One stretch always stays the column's last item, and additions go in just before it,
 * so content gathers at the top in the order of the calls.
 */
#include "screens/info/info_page.h"

#include "toolkit/plain_scroll_area.h"
#include "toolkit/theme.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace info {

InfoPage::InfoPage(const QString& title, QWidget* parent)
    : toolkit::Scaffold(parent)
{
    setTitle(title);
    auto* area = toolkit::makePlainScrollArea();
    area->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("infoColumn"));
    content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(0);
    // The insertions below count on this item being last; appending anything after it would put
    // later texts in the wrong place.
    m_column->addStretch(1);
    area->setWidget(content);
    setBody(area);
}

QLabel* InfoPage::addText(const QString& text, TextStyle style)
{
    auto* label = new QLabel(text);
    // Characters such as "<" or "&" in a text are shown as they are, not read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = label->font();
    const toolkit::Theme& t = toolkit::theme();
    QColor colour = t.bodyLarge;
    // There is no default case, so compilers can warn when a new style is not handled here.
    switch (style) {
    case TextStyle::HeadlineSmall:
        f.setPixelSize(24);
        break;
    case TextStyle::Headline:
        f.setPixelSize(20);
        f.setWeight(QFont::Medium);
        break;
    case TextStyle::TitleSmall:
        f.setPixelSize(14);
        f.setWeight(QFont::Medium);
        break;
    case TextStyle::Body:
        f.setPixelSize(15);
        colour = t.bodyMedium;
        break;
    case TextStyle::BoldHeading18:
        f.setPixelSize(18);
        f.setBold(true);
        break;
    }
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    // count() - 1 is the index of the stretch. The first text finds a count of 1 and goes in at 0;
    // a gap after it finds 2 and goes in at 1.
    m_column->insertWidget(m_column->count() - 1, label);
    return label;
}

void InfoPage::addSpace(int height)
{
    m_column->insertSpacing(m_column->count() - 1, height);
}

// Adds four items, ending with a gap, so sections can follow each other without extra spacing.
void InfoPage::addSection(const QString& heading, const QString& paragraph, TextStyle headingStyle)
{
    addText(heading, headingStyle);
    addSpace(8);
    addText(paragraph, TextStyle::Body);
    addSpace(16);
}

// Gaps and the stretch are layout items without a widget; the cast yields null for them and they
// are left out.
QStringList InfoPage::texts() const
{
    QStringList list;
    for (int i = 0; i < m_column->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(m_column->itemAt(i)->widget()))
            list << label->text();
    return list;
}

} // namespace info
