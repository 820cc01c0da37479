#include "responsive/lazy_page.h"

#include <QVBoxLayout>

LazyPage::LazyPage(PageSpec spec, QWidget* parent)
    : QWidget(parent)
    , m_spec(std::move(spec))
{
    setObjectName(QStringLiteral("page:") + m_spec.view);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

QWidget* LazyPage::ensurePage()
{
    if (!m_page && m_spec.create) {
        m_page = m_spec.create();
        layout()->addWidget(m_page);
    }
    return m_page;
}

void LazyPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ensurePage();
}
