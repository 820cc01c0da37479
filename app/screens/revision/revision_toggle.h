#pragma once
// The text button of the personality and term cards that puts a row aside in
// the revision list or takes it out again.
class QPushButton;
class QString;
class QWidget;

namespace revision {

QPushButton* revisionToggleButton(QWidget* parent);
// "إضافة إلى قائمة المراجعة" while not put aside, "إزالة من قائمة المراجعة" while put aside.
void showRevisionToggle(QPushButton* button, bool putAside);
// Takes `key` out of the stored list when put aside, else adds it; returns the new mark.
bool toggleRevision(const QString& key, bool putAside);

} // namespace revision
