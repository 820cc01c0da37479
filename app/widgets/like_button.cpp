/*
 * Runs a toggle button through a tap in two steps: tap marks it busy and redraws, then a delayed
 * action flips the state, redraws and calls the callback. Both steps go through refresh, which
 * derives the icon from the state and hands the busy flag to LikeAnimation, where a change of the
 * flag may start a pulse. The heart and the bookmark differ in the Look they pass.
 */
#include "widgets/like_button.h"

#include "toolkit/theme.h"
#include "widgets/delays.h"
#include "widgets/post_icons.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVariantAnimation>

LikeAnimation::LikeAnimation(QToolButton* child, bool pulse, int durationMs, bool releasePulse, QWidget* parent)
    : QWidget(parent)
    , m_child(child)
    , m_pulse(pulse)
    , m_releasePulse(releasePulse)
    , m_baseIcon(child->iconSize().width())
    , m_controller(new QVariantAnimation(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child, 0, Qt::AlignCenter);
    // Up and back within the duration: half of it each way.
    m_controller->setDuration(durationMs);
    m_controller->setStartValue(1.0);
    m_controller->setKeyValueAt(0.5, 1.2);
    m_controller->setEndValue(1.0);
    connect(m_controller, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_scale = v.toDouble();
        // Adding 0.5 rounds to the nearest pixel: 26 at scale 1.2 is 31.2 and becomes 31.
        const int size = int(m_baseIcon * m_scale + 0.5);
        m_child->setIconSize(QSize(size, size));
    });
    // Room for the largest icon plus 8 pixels, 39 for a 26-pixel icon, so the pulse does not push
    // its neighbours about.
    const int room = int(m_baseIcon * 1.2 + 0.5) + 8;
    setMinimumSize(room, room);
}

void LikeAnimation::setPulse(bool pulse)
{
    if (pulse == m_pulse)
        return;
    m_pulse = pulse;
    startAnimation();
}

void LikeAnimation::startAnimation()
{
    // With release pulses off, a tap pulses once, when busy begins; with them on, the end of busy
    // pulses too.
    if (!m_pulse && !m_releasePulse)
        return;
    ++m_pulses;
    // Starting a running animation has no effect, so it is stopped first to begin again from 1.0.
    m_controller->stop();
    m_controller->start();
}

PulseToggleButton::PulseToggleButton(bool start, std::function<void(bool)> onChanged, Look look, QWidget* parent)
    : QWidget(parent)
    , m_look(look)
    , m_on(start)
    , m_onChanged(std::move(onChanged))
    , m_button(new QToolButton)
{
    setObjectName(QString::fromLatin1(look.name));
    m_button->setObjectName(QString::fromLatin1(look.name) + QStringLiteral("Icon"));
    m_button->setAutoRaise(true);
    m_button->setIconSize(QSize(26, 26));
    m_button->setCursor(Qt::PointingHandCursor);
    // The animation takes the button's icon size as its base here, so setIconSize must come
    // earlier.
    m_animation = new LikeAnimation(m_button, false, 150, look.releasePulse);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_animation);
    connect(m_button, &QToolButton::clicked, this, [this] { tap(); });
    refresh();
}

QColor PulseToggleButton::iconColour() const
{
    const QColor plain = toolkit::theme().onSurface;
    // While busy, a lit icon keeps its filled shape but loses its colour until the delay is over.
    return m_on && !m_busy ? m_look.onColour : plain;
}

void PulseToggleButton::refresh()
{
    m_button->setIcon(post_icons::icon(post_icons::Glyph(m_on ? m_look.filled : m_look.outlined), iconColour(), 26));
    m_animation->setPulse(m_busy);
}

void PulseToggleButton::setState(bool on)
{
    // Neither the callback nor the busy flag is touched, so a tap still waiting will flip the
    // state set here.
    m_on = on;
    refresh();
}

void PulseToggleButton::tap()
{
    if (m_busy)
        return;
    m_busy = true;
    refresh();
    QPointer<PulseToggleButton> self(this);
    delays::after(m_look.delayMs, this, [self] {
        if (!self)
            return;
        // Shown first, then reported: what the callback does with the state
        // (even at once) comes after it.
        const bool next = !self->m_on;
        self->m_on = next;
        self->m_busy = false;
        self->refresh();
        if (self->m_onChanged)
            self->m_onChanged(next);
    });
}

LikeButton::LikeButton(bool isLiked, std::function<void(bool)> onLikeChanged, QWidget* parent)
    : PulseToggleButton(isLiked, std::move(onLikeChanged),
                        Look{post_icons::Favorite, post_icons::FavoriteBorder, QColor(Qt::red), 150, false, "likeButton"},
                        parent)
{
}

SaveButton::SaveButton(bool isSaved, std::function<void(bool)> onSaveChanged, QWidget* parent)
    : PulseToggleButton(isSaved, std::move(onSaveChanged),
                        Look{post_icons::Bookmark, post_icons::BookmarkBorder, QColor(0xFF, 0xEB, 0x3B), 200, true,
                             "saveButton"},
                        parent)
{
}
