/*
 * Fills a page slot on demand: the first show event or a direct ensurePage() call runs the entry's
 * factory, and later calls find the page.
 */
#include "responsive/lazy_page.h"

#include <QVBoxLayout>

LazyPage::LazyPage(PageEntry entry, QWidget* parent)
    : QWidget(parent)
    , m_entry(std::move(entry))
{
    setObjectName(QStringLiteral("page:") + m_entry.view);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

QWidget* LazyPage::ensurePage()
{
    // m_page is a QPointer, so a page destroyed elsewhere reads as null here and is created again.
    if (!m_page && m_entry.create) {
        m_page = m_entry.create();
        layout()->addWidget(m_page);
    }
    return m_page;
}

void LazyPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ensurePage();
}
