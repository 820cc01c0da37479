#pragma once
// The cards that show one table row in the sortable lists and the revision
// list screens, their lines from top to bottom, laid out right to left.
#include "screens/revision/revision_rows.h"

class QFrame;
class QWidget;

namespace revision {

// "الوحدة " and the unit, then " تاريخ" for a history term or " جغرافيا" otherwise.
QString termeUnitLine(const Terme& terme);

// Dates list: the date large and bold; the event; the unit followed by "  الوحدة ".
QFrame* datesListCard(const HistoricDate& row, QWidget* parent = nullptr);
// Revision list: the date in bold; the event; "الوحدة: " and the unit in grey. Raised.
QFrame* revisionDateCard(const HistoricDate& row, QWidget* parent = nullptr);
// The name large and bold; the description, justified; "الوحدة " and the unit.
QFrame* personnageCard(const Personnage& row, bool raised, QWidget* parent = nullptr);
// The term large and bold; the definition, justified; the unit and subject line.
QFrame* termeCard(const Terme& row, bool raised, QWidget* parent = nullptr);

} // namespace revision
