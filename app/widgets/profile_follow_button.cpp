#include "widgets/profile_follow_button.h"

#include <QPushButton>
#include <QVBoxLayout>

FollowButton::FollowButton(std::function<void()> action, QColor background, QColor border, QString text,
                           QColor textColour, QWidget* parent)
    : QWidget(parent)
    , m_button(new QPushButton(std::move(text)))
{
    setObjectName(QStringLiteral("FollowButton"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    m_button->setFixedSize(250, 27);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 5px;"
                                           " color: %3; font-weight: bold; }")
                                .arg(background.name(), border.name(), textColour.name()));
    layout->addWidget(m_button, 0, Qt::AlignCenter);
    connect(m_button, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

QString FollowButton::text() const { return m_button->text(); }
