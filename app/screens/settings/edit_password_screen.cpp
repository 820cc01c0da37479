/*
 * Compares the two new passwords, proves the old one to the auth service and only then sets the
 * new one. One click runs the whole sequence as a coroutine. An exception from either call becomes
 * the failure text, and an empty text stands for success when finishChange() is called.
 */
#include "screens/settings/edit_password_screen.h"

#include "cloud/app.h"
#include "common/log.h"
#include "common/spawn.h"
#include "screens/settings/settings_widgets.h"
#include "toolkit/navigator.h"
#include "toolkit/text_input.h"
#include "utils/utils.h"

#include <QAbstractButton>
#include <QPointer>
#include <QVBoxLayout>

EditPasswordScreen::EditPasswordScreen(QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_old(new toolkit::TextEditingController(this))
    , m_new(new toolkit::TextEditingController(this))
    , m_confirm(new toolkit::TextEditingController(this))
{
    setObjectName(QStringLiteral("EditPasswordScreen"));
    setTitle(QStringLiteral("Edit Password"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    m_oldField = new settings::LabelledField(QStringLiteral("Old Password"), m_old, true, body);
    m_newField = new settings::LabelledField(QStringLiteral("New Password"), m_new, true, body);
    m_confirmField = new settings::LabelledField(QStringLiteral("Confirm Password"), m_confirm, true, body);
    column->addWidget(m_oldField);
    column->addWidget(m_newField);
    column->addWidget(m_confirmField);
    m_modify = settings::makeModifyButton(body);
    column->addWidget(m_modify, 0, Qt::AlignLeft);
    column->addStretch(1);
    setBody(body);
    connect(m_modify, &QAbstractButton::clicked, this,
            [this] { velnor::spawn(_updatePassword(), QStringLiteral("Error updating password")); });
}

QCoro::Task<> EditPasswordScreen::_updatePassword()
{
    if (m_new->text() != m_confirm->text()) {
        showSnackBar(this, QStringLiteral("Passwords do not match"));
        co_return;
    }
    // Held in the coroutine's frame, so the auth object lives through both awaits.
    const std::shared_ptr<cloud::Auth> auth = cloud::auth();
    const std::optional<cloud::AuthUser> user = auth->currentUser();
    if (!user)
        co_return;
    QPointer<EditPasswordScreen> self(this);
    // Copied before the first co_await: the controllers are children of the page and are destroyed
    // with it.
    const QString oldPassword = m_old->text();
    const QString newPassword = m_new->text();
    QString failure;
    try {
        const cloud::EmailAuthCredential credential = cloud::EmailAuthProvider::credential(user->email, oldPassword);
        // The order matters: when the old password is refused this step throws, updatePassword()
        // is not reached and the account keeps its password.
        QCoro::Task<> checking = auth->reauthenticateWithCredential(credential);
        co_await std::move(checking);
        QCoro::Task<> changing = auth->updatePassword(newPassword);
        co_await std::move(changing);
    } catch (const std::exception&) {
        failure = QStringLiteral("Error updating password: ") + velnor::currentExceptionText();
    }
    // self is null here when the page was destroyed during the calls, which a plain this could not
    // show.
    settings::finishChange(self, failure, QStringLiteral("Password updated successfully"));
}
