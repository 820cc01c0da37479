#pragma once
// The course catalogue of the narrow layout: the courses a student can still
// buy, cards one under another, with the ways to the student's own courses
// and to the wallet.
#include "cloud/firestore/firestore.h"
#include "toolkit/scaffold.h"

class CatalogueBody;

class TutorialListScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit TutorialListScreen(QWidget* parent = nullptr);
    // Over `store` (the default app's store when null).
    explicit TutorialListScreen(std::shared_ptr<cloud::Firestore> store, QWidget* parent = nullptr);
    CatalogueBody* catalogue() const { return m_body; }

private:
    CatalogueBody* m_body;
};
