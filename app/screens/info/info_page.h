#pragma once
// The frame of the English information pages: a title bar and a scrolling,
// left-aligned column with a margin of 16, filled block by block.
#include "toolkit/scaffold.h"

class QLabel;
class QVBoxLayout;

namespace info {

enum class TextStyle {
    HeadlineSmall,   // section headings
    Headline,        // lead-ins, credit and date lines
    TitleSmall,      // the signature of the privacy policy
    Body,            // paragraphs and rules
    BoldHeading18,   // the headings of the terms
};

class InfoPage : public toolkit::Scaffold {
    Q_OBJECT
public:
    InfoPage(const QString& title, QWidget* parent = nullptr);

    // Every text block of the column, top to bottom (tests read them).
    QStringList texts() const;

protected:
    QLabel* addText(const QString& text, TextStyle style);
    void addSpace(int height);
    // A heading followed by 8 of space, then a paragraph followed by 16.
    void addSection(const QString& heading, const QString& paragraph, TextStyle headingStyle = TextStyle::HeadlineSmall);

private:
    QVBoxLayout* m_column;
};

} // namespace info
