/*
 * Writes the text of a single input to the username field of the user's document. The click starts
 * a coroutine that collects the outcome as a text, empty for success, and passes it to
 * finishChange(). The document is chosen by the uid given to the constructor, not by the current
 * sign-in.
 */
#include "screens/settings/edit_username_screen.h"

#include "cloud/app.h"
#include "common/log.h"
#include "services/user_service.h"
#include "common/spawn.h"
#include "screens/settings/settings_widgets.h"
#include "toolkit/navigator.h"
#include "toolkit/text_input.h"
#include "utils/utils.h"

#include <QAbstractButton>
#include <QPointer>
#include <QVBoxLayout>

EditUsernameScreen::EditUsernameScreen(QString uid, toolkit::TextEditingController* controller)
    : m_uid(std::move(uid))
    , m_controller(controller)
{
    setObjectName(QStringLiteral("EditUsernameScreen"));
    // Ties the controller's life to the page: from here on it is destroyed with it.
    m_controller->setParent(this);
    setTitle(QStringLiteral("Edit Username"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    m_field = new settings::LabelledField(QStringLiteral("New Username"), m_controller, false, body);
    column->addWidget(m_field);
    m_modify = settings::makeModifyButton(body);
    column->addWidget(m_modify, 0, Qt::AlignLeft);
    column->addStretch(1);
    setBody(body);
    connect(m_modify, &QAbstractButton::clicked, this,
            [this] { velnor::spawn(_updateUsername(), QStringLiteral("Error updating username")); });
}

QCoro::Task<> EditUsernameScreen::_updateUsername()
{
    QPointer<EditUsernameScreen> self(this);
    cloud::ValueMap change;
    change.insert(QStringLiteral("username"), m_controller->text());
    const cloud::DocumentReference ref = user_service::userInUsers(m_uid);
    // A QCoro coroutine starts when called and keeps its exception until awaited, so it is the
    // co_await that has to be in the try.
    QCoro::Task<> updating = ref.update(change);
    QString failure;
    try {
        co_await std::move(updating);
    } catch (const std::exception&) {
        failure = QStringLiteral("Error updating username: ") + velnor::currentExceptionText();
    }
    settings::finishChange(self, failure, QStringLiteral("Username updated successfully"));
}
