#pragma once
// The province step of the sign-up, reached after a confirmed detection of
// Algeria: one of the 58 provinces, handed on unchanged with the country.
#include "toolkit/scaffold.h"

class DropdownButtonInput;
class QPushButton;

class WilayaSelectionScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit WilayaSelectionScreen(QString country);

    QString country() const { return m_country; }
    QString selected() const { return m_selected; }
    DropdownButtonInput* dropdown() const { return m_dropdown; }
    QPushButton* nextButton() const { return m_next; }

private:
    void next();

    QString m_country;
    QString m_selected;
    DropdownButtonInput* m_dropdown = nullptr;
    QPushButton* m_next = nullptr;
};
