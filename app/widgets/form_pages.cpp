/*
 * Builds two widget trees without a parent, for the caller to place. Each function hands the child
 * it creates back through a reference parameter, so that the caller can show or connect it.
 * Widgets passed in are reparented through the layout and from then on belong to the returned
 * widget.
 */
#include "widgets/form_pages.h"

#include "toolkit/progress_indicator.h"
#include "utils/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QWidget* submitRow(QPushButton* submit, toolkit::CircularProgressIndicator*& spinner)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 8, 0, 8);
    submit->setObjectName(QStringLiteral("submit"));
    submit->setCursor(Qt::PointingHandCursor);
    spinner = new toolkit::CircularProgressIndicator(nullptr, 32);
    spinner->hide();
    // A hidden widget takes no room in a layout, so the button has the full width until the
    // spinner is shown.
    row->addWidget(submit, 1);
    row->addWidget(spinner, 0, Qt::AlignCenter);
    return box;
}

QWidget* confirmationBody(int iconSize, QLabel* heading, QLabel* text, const QString& buttonText, QPushButton*& home)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addStretch(1);
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("checkIcon"));
    icon->setPixmap(materialIcon(MaterialIcon::Check, QColor(0x4C, 0xAF, 0x50), iconSize).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    column->addWidget(heading);
    column->addWidget(text);
    home = new QPushButton(buttonText);
    home->setObjectName(QStringLiteral("home"));
    home->setCursor(Qt::PointingHandCursor);
    home->setStyleSheet(QStringLiteral("QPushButton { background: #2196F3; color: white; font-weight: bold;"
                                       " border-radius: 8px; padding: 10px 24px; }"));
    // The alignment keeps the button at its preferred width instead of stretching it across the
    // column.
    column->addWidget(home, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return body;
}
