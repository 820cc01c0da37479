/*
 * Lays out a page holding one support line button, centred between two equal stretches, in a
 * right-to-left body; the layout gives the button to the body, and m_support stays a plain pointer
 * to it.
 */
#include "screens/tutorials/add_tutorial_screen_temp.h"

#include "screens/wallet/wallet_widgets.h"

#include <QPushButton>
#include <QVBoxLayout>

AddTutorialScreenTemp::AddTutorialScreenTemp(QWidget* parent)
    : toolkit::Scaffold(parent)
{
    setObjectName(QStringLiteral("AddTutorialScreenTemp"));
    setTitle(QStringLiteral("انشاء دورة"));
    setRightToLeft(true);
    auto* body = new QWidget;
    body->setLayoutDirection(Qt::RightToLeft);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch(1);
    m_support = wallet::makeSupportLine();
    column->addWidget(m_support, 0, Qt::AlignHCenter);
    column->addStretch(1);
    setBody(body);
}
