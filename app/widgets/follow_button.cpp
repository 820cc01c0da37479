/*
 * Shows a text button that hides on a tap and stores the follow after a delay. The path runs from
 * tap through delays::after to the storeFollow coroutine, whose result comes back as
 * followFinished; the constructor's own connection to that signal shows the button again on false.
 * Opacity serves as the state: zero means hidden and deaf to taps.
 */
#include "widgets/follow_button.h"

#include "common/spawn.h"
#include "resources/firestore_methods.h"
#include "toolkit/fonts.h"
#include "utils/session.h"
#include "widgets/delays.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace {

QCoro::Task<> storeFollow(QPointer<FollowButton2> button, QString uid, QString authorUid)
{
    const FireStoreMethods methods;
    const bool stored = co_await methods.followUserOnce(uid, authorUid);
    // The widget may have been destroyed while the store was answering, so the pointer is tested
    // again before the signal.
    if (!button)
        co_return;
    Q_EMIT button->followFinished(stored);
}

} // namespace

// label() already reads m_countryCode in the initialiser list, so that field must stay declared
// before m_button.
FollowButton2::FollowButton2(cloud::ValueMap post, QString countryCode, QWidget* parent)
    : QWidget(parent)
    , m_post(std::move(post))
    , m_countryCode(std::move(countryCode))
    , m_button(new QPushButton(label()))
{
    setObjectName(QStringLiteral("followButton"));
    m_button->setObjectName(QStringLiteral("followText"));
    m_button->setFlat(true);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setFont(toolkit::rubikFont(14, QFont::Medium));
    m_button->setStyleSheet(QStringLiteral("QPushButton { color: grey; border: 1px solid grey; border-radius: 8px;"
                                           " padding: 0px; }"));
    m_button->setFixedSize(90, 30);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &FollowButton2::tap);
    connect(this, &FollowButton2::followFinished, this, [this](bool stored) {
        if (!stored)
            setOpacity(1.0);
    });
}

QString FollowButton2::label() const
{
    return m_countryCode == QLatin1String("DZ") || m_countryCode == QLatin1String("MA")
               ? QStringLiteral("متابعة")
               : QStringLiteral("suivi");
}

QSize FollowButton2::sizeHint() const
{
    // Hidden, the button asks for no room.
    return m_opacity > 0 ? QSize(90, 30) : QSize(0, 0);
}

void FollowButton2::setOpacity(double opacity)
{
    m_opacity = opacity;
    m_button->setVisible(opacity > 0);
    setVisible(opacity > 0);
    updateGeometry();
}

void FollowButton2::tap()
{
    // A second tap within the half second ends here, so one follow is stored.
    if (m_opacity <= 0)
        return;
    setOpacity(0);
    const QString author = m_post.value(QStringLiteral("uid")).toString();
    QPointer<FollowButton2> self(this);
    delays::after(500, this, [self, author] {
        if (self)
            velnor::spawn(storeFollow(self, session().uid(), author), QStringLiteral("Error following user"));
    });
}
