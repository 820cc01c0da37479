/*
 * Builds one clickable card for each stream the calculator knows and opens that stream's
 * calculator when a card is clicked. The cards are made once, in the constructor, with the theme
 * colours of that moment. A click goes through openCalculator, which asks the navigator around
 * this page to put the new screen on top.
 */
#include "screens/tools/speciality_selection_screen.h"

#include "screens/tools/coefficient_tables.h"
#include "screens/tools/grade_calculation_screen.h"
#include "toolkit/plain_scroll_area.h"
#include "toolkit/navigator.h"
#include "toolkit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

SpecialitySelectionScreen::SpecialitySelectionScreen(QWidget* parent)
    : toolkit::Scaffold(parent)
{
    setObjectName(QStringLiteral("SpecialitySelectionScreen"));
    setRightToLeft(true);
    setTitle(QStringLiteral("اختر الشعبة"));
    const toolkit::Theme& t = toolkit::theme();

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    for (const QString& stream : studytools::calculatorStreams()) {
        auto* card = new QPushButton(content);
        card->setObjectName(QStringLiteral("streamCard"));
        // Lets a card be found by its stream, since all cards share one object name and the button
        // itself has no text.
        card->setProperty("stream", stream);
        card->setCursor(Qt::PointingHandCursor);
        card->setMinimumHeight(60);
        // The labels are given a transparent background so that the card's normal and hover
        // colours show through behind them.
        card->setStyleSheet(QStringLiteral("QPushButton#streamCard { background: %1; border: none; border-radius: 12px; }"
                                           "QPushButton#streamCard:hover { background: %2; }"
                                           "QLabel { color: %3; background: transparent; }")
                                .arg(t.surface.name(), t.surface.lighter(125).name(), t.bodyLarge.name()));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(18, 8, 18, 8);
        auto* label = new QLabel(stream, card);
        QFont f = label->font();
        f.setPixelSize(18);
        label->setFont(f);
        label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);   // the right side in Arabic
        row->addWidget(label, 1);
        // The arrow at the card's end points onward (leftward in Arabic).
        auto* arrow = new QLabel(QStringLiteral("←"), card);
        QFont af = arrow->font();
        af.setPixelSize(20);
        arrow->setFont(af);
        row->addWidget(arrow);
        // The stream is captured by value, because the loop's reference is gone by the time a card
        // is clicked.
        connect(card, &QPushButton::clicked, this, [this, stream] { openCalculator(stream); });
        column->addWidget(card);
    }
    column->addStretch();

    setBody(toolkit::makePlainScrollArea(content));
}

void SpecialitySelectionScreen::openCalculator(const QString& stream)
{
    // The calculator is created only once a navigator is found, so no ownerless page is left when
    // there is none.
    if (toolkit::Navigator* nav = toolkit::Navigator::of(this))
        nav->push(new GradeCalculationScreen(stream));
}
