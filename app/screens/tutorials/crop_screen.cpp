/*
 * Shows a picture in a crop view and, on the check mark, cuts it on a worker and pops the page
 * with the PNG bytes. The constructor decides whether the button is usable; cropAndClose() then
 * guards itself with m_cutting, so one cut runs at a time.
 */
#include "screens/tutorials/crop_screen.h"

#include "cloud/core/worker.h"
#include "common/spawn.h"
#include "toolkit/crop_view.h"
#include "toolkit/navigator.h"
#include "toolkit/theme.h"
#include "utils/material_icons.h"

#include <QPointer>
#include <QToolButton>

CropScreen::CropScreen(QByteArray bytes, QWidget* parent)
    : toolkit::Scaffold(parent)
{
    setObjectName(QStringLiteral("CropScreen"));
    setTitle(QStringLiteral("Crop Image"));
    m_confirm = new QToolButton(this);
    m_confirm->setObjectName(QStringLiteral("cropConfirm"));
    m_confirm->setAutoRaise(true);
    auto paintCheck = [this] {
        m_confirm->setIcon(materialIcon(MaterialIcon::Check, toolkit::theme().bodyLarge, 24));
    };
    paintCheck();
    connect(&toolkit::ThemeManager::instance(), &toolkit::ThemeManager::changed, this, paintCheck);
    m_confirm->setIconSize(QSize(24, 24));
    m_confirm->setToolTip(QStringLiteral("Crop"));
    appBar()->addAction(m_confirm);

    m_view = new toolkit::CropView(kAspectRatio);
    // The button follows what setPicture() returns, so bytes it turns down leave nothing to
    // confirm.
    m_confirm->setEnabled(m_view->setPicture(bytes));
    setBody(m_view);
    connect(m_confirm, &QToolButton::clicked, this, [this] { velnor::spawn(cropAndClose(), QStringLiteral("Crop")); });
}

QCoro::Task<> CropScreen::cropAndClose()
{
    QPointer<CropScreen> self(this);
    if (m_cutting || !m_view->hasPicture())
        co_return;
    m_cutting = true;
    m_confirm->setEnabled(false);
    // Picture and frame are taken before the worker starts and captured by value, so the worker
    // never touches the widget.
    const QImage picture = m_view->picture();
    const QRectF frame = m_view->frame();
    auto cutting = cloud::onWorker([picture, frame] { return toolkit::crop::cutAsPng(picture, frame); });
    const QByteArray cut = co_await cutting;
    // The page may have been closed during the cut; no member may be used before this check.
    if (!self)
        co_return;
    m_cutting = false;
    m_confirm->setEnabled(true);
    toolkit::Navigator* nav = toolkit::Navigator::of(this);
    // An empty result leaves the page open with the button enabled again, so the user can retry.
    if (!nav || cut.isEmpty())
        co_return;
    nav->pop(QVariant(cut));
}
