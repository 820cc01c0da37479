/*
 * Shows the labels of wilayat as a list and writes the chosen one to the signed-in user's
 * document. A click on a row goes through choose(), which records the label, enables the button
 * and repaints; the button starts save(), which awaits saveSelectedWilaya(). The session values
 * change only after the write has succeeded. Row numbers serve as indexes into wilayat, so the
 * list must keep its order.
 */
#include "screens/select_wilaya_screen.h"

#include "cloud/app.h"
#include "cloud/core/error.h"
#include "common/log.h"
#include "services/user_service.h"
#include "common/spawn.h"
#include "toolkit/navigator.h"
#include "toolkit/theme.h"
#include "utils/utils.h"
#include "utils/global_variables.h"
#include "utils/session.h"

#include <QAbstractButton>
#include <QListWidget>

namespace {

const QColor kChosen(39, 6, 255);

} // namespace

SelectWilayaScreen::SelectWilayaScreen(QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_list(new QListWidget)
    , m_save(toolkit::makeFloatingActionButton(QStringLiteral("حفظ")))
{
    setObjectName(QStringLiteral("SelectWilayaScreen"));
    setTitle(QStringLiteral("Select Wilaya"));

    m_list->setObjectName(QStringLiteral("wilayaList"));
    m_list->setFrameShape(QFrame::NoFrame);
    // The list's own selection is off; the choice shows through the text colour set in
    // paintRows().
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"
                                         "QListWidget::item { padding: 12px 16px; border: none; }"));
    m_list->addItems(wilayat);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(m_list->row(item)); });
    setBody(m_list);

    m_save->setObjectName(QStringLiteral("saveWilaya"));
    m_save->setStyleSheet(QStringLiteral("QPushButton#saveWilaya { background: %1; color: black; border-radius: 16px;"
                                         " font-size: 20px; padding: 0 16px; }"
                                         "QPushButton#saveWilaya:disabled { background: %2; }")
                              .arg(toolkit::theme().primary.name(), toolkit::theme().secondary.name()));
    m_save->setEnabled(false);
    connect(m_save, &QAbstractButton::clicked, this, [this] {
        if (m_selectedWilaya.isEmpty())
            return;
        // Off when the write starts; save() turns it on again after a failure so the user can
        // retry.
        m_save->setEnabled(false);
        velnor::spawn(save(QPointer<SelectWilayaScreen>(this), m_selectedWilaya));
    });
    setFloatingActionButton(m_save);
    paintRows();
}

void SelectWilayaScreen::choose(int row)
{
    if (row < 0 || row >= wilayat.size())
        return;
    m_selectedWilaya = wilayat.at(row);
    m_save->setEnabled(true);
    paintRows();
}

void SelectWilayaScreen::paintRows()
{
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        item->setForeground(wilayat.value(i) == m_selectedWilaya ? kChosen : QColor(Qt::white));
    }
}

QCoro::Task<> SelectWilayaScreen::saveSelectedWilaya(QString label)
{
    const auto user = cloud::auth()->currentUser();
    // Thrown rather than returned, so save() reports a missing user in the same way as a failed
    // write.
    if (!user)
        throw cloud::Error(QStringLiteral("auth/no-current-user"), QStringLiteral("No user is currently signed in."));
    const cloud::DocumentReference ref = user_service::user(user->uid);
    cloud::ValueMap change;
    change.insert(QStringLiteral("wilaya"), label);
    co_await ref.update(change);
}

// Static, with the screen held in a QPointer: when the screen is destroyed during the write, the
// coroutine still logs the result and updates the session. The label is a copy in the coroutine's
// frame.
QCoro::Task<> SelectWilayaScreen::save(QPointer<SelectWilayaScreen> self, QString label)
{
    QString failure;
    try {
        co_await saveSelectedWilaya(label);
    } catch (const std::exception&) {
        failure = velnor::currentExceptionText();
    }
    if (!failure.isEmpty()) {
        velnor::logLine(QStringLiteral("Error updating wilaya: ") + failure);
        if (self) {
            showSnackBar(self, QStringLiteral("Error updating wilaya: ") + failure);
            self->m_save->setEnabled(true);
        }
        co_return;
    }
    velnor::logLine(QStringLiteral("Wilaya updated successfully: ") + label);
    session().setWilaya(label);
    session().setShellWilaya(label);
    if (!self)
        co_return;
    self->m_selectedWilaya = label;
    // pop() takes the top page away, so it is called only when that page is this one; otherwise a
    // page opened over it would be closed instead.
    if (toolkit::Navigator* nav = toolkit::Navigator::of(self); nav && nav->isCurrent(self))
        nav->pop();
}
