#pragma once
// The course catalogue of the wide layout: the courses a student can still
// buy, cards in grids, with the ways to the student's own courses
// and to the wallet.
#include "cloud/firestore/firestore.h"
#include "toolkit/scaffold.h"

class CatalogueBody;

class TutorialListScreenWeb : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit TutorialListScreenWeb(QWidget* parent = nullptr);
    // Over `store` (the default app's store when null).
    explicit TutorialListScreenWeb(std::shared_ptr<cloud::Firestore> store, QWidget* parent = nullptr);
    CatalogueBody* catalogue() const { return m_body; }

private:
    CatalogueBody* m_body;
};
