#pragma once
// Small pieces both shells are built from.
#include "utils/material_icons.h"

#include <QString>

class QPushButton;
class QToolButton;
class QWidget;

namespace shell_parts {

// Algerian categories that get the teacher pages ("استاذ", "مؤسسة") and those
// that get the student pages ("طالب بكالوريا", "مساعد لطلاب البكالوريا", "ولي أمر").
bool isTeacherRole(const QString& category);
bool isStudentRole(const QString& category);

// A page with only a centred progress indicator.
QWidget* progressPage(QWidget* parent);
// A page with only a centred text.
QWidget* centredText(const QString& text, QWidget* parent);
// A flat icon button; its object name is the icon's name and its property
// "icon" the MaterialIcon value.
QToolButton* iconButton(MaterialIcon icon, QWidget* parent);
QString iconName(MaterialIcon icon);
// Keeps an icon button's icon in the theme's colour for bars on the page
// background, through theme changes.
void followTheme(QToolButton* button);
// The program's logo picture for dark backgrounds.
QWidget* logo(int height, QWidget* parent);
// The logo for a bar on the page background: its picture follows the theme.
QWidget* barLogo(int height, QWidget* parent);
// The head of a side drawer: the logo centred on a dark band.
QWidget* drawerHeader(QWidget* parent);
// A flat, left-aligned entry of a side drawer in the theme's colours.
QPushButton* drawerEntry(const QString& title, QWidget* parent);

} // namespace shell_parts
