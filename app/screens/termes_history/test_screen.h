#pragma once
// The terms self-test: a unit, a subject ("تاريخ" records "H", "جغرافيا" "G") and a
// side, then the matching terms as flash cards in random order. The side "Name"
// asks with the term, the side "Explication" with the definition.
#include "screens/revision/self_test_screen.h"

class TestScreen : public revision::SelfTestScreen {
    Q_OBJECT
public:
    explicit TestScreen(QWidget* parent = nullptr);

protected:
    QList<QWidget*> drawCards() override;
};
