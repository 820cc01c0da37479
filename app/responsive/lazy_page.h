#pragma once
// A slot of a shell's page view that creates its page the first time it is
// shown, so that pages the user never visits load nothing.
#include "responsive/page_lists.h"

#include <QPointer>
#include <QWidget>

class LazyPage : public QWidget {
    Q_OBJECT
public:
    explicit LazyPage(PageEntry entry, QWidget* parent = nullptr);

    const PageEntry& entry() const { return m_entry; }
    // The page, once created.
    QWidget* page() const { return m_page; }
    // Creates the page now if it does not exist yet.
    QWidget* ensurePage();

protected:
    void showEvent(QShowEvent* event) override;

private:
    PageEntry m_entry;
    QPointer<QWidget> m_page;
};
