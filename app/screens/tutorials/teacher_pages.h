#pragma once
// What the teacher's pages share: the review state of a course, the texts of
// its numbers, and the pages they open that live elsewhere.
#include "cloud/core/value.h"

#include <QColor>
#include <QString>

class QWidget;

namespace teacher {

// The review state shown for a course, from its `accepted` and `active`
// (null or absent `accepted`: under review).
struct ReviewState {
    QString label;
    QColor colour;
};
ReviewState reviewState(const cloud::Value* accepted, const cloud::Value* active);

// A stored number to the nearest whole number, without decimals ("0" when absent or not a number).
QString wholeNumberText(const cloud::Value* number);
// A stored number as the shortest text of its real value ("4.0", "4.333333333333333"; "0.0" when absent).
QString realText(const cloud::Value* number);
// A join time as "yyyy-MM-dd HH:mm:ss.zzz", with three more digits when the microseconds are not zero.
QString joinTimeText(const cloud::Timestamp& time);

// Columns of the entry grid for a window this wide (logical pixels): one per 200,
// and one still under 200.
int entryColumns(int windowWidth);

// The pages of the course creation form, its service information page and the
// course editor.
QWidget* makeAddTutorialScreen();
QWidget* makeAddTutorialScreenTemp();
QWidget* makeTutorialDetailScreen(const cloud::ValueMap& tutorial);

} // namespace teacher
