#pragma once
// The personalities self-test: a unit and a side, then the unit's personalities
// as flash cards in random order. The side "Name" asks with the name, the side
// "Explication" with the description.
#include "screens/revision/self_test_screen.h"

class PersonnageTestScreen : public revision::SelfTestScreen {
    Q_OBJECT
public:
    explicit PersonnageTestScreen(QWidget* parent = nullptr);

protected:
    QList<QWidget*> drawCards() override;
};
