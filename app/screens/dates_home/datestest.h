#pragma once
// The dates self-test: a unit and a side ("Date" or "Event"), then the unit's
// dates as flash cards in random order.
#include "screens/revision/self_test_screen.h"

class datestest : public revision::SelfTestScreen {
    Q_OBJECT
public:
    explicit datestest(QWidget* parent = nullptr);

protected:
    QList<QWidget*> drawCards() override;
};
