#pragma once
// The donation page, in Arabic for every edition: how to support the program
// through the postal mobile-payment service, with the account number and its
// key; a tap on either copies it to the clipboard.
#include "toolkit/scaffold.h"

class QLabel;

namespace info {

// A read-only outlined field with its label set in the outline. A tap copies
// the value to the clipboard and says "Text copied".
class CopyField : public QWidget {
    Q_OBJECT
public:
    CopyField(QString label, QString value, QWidget* parent = nullptr);
    QString label() const { return m_label; }
    QString value() const { return m_value; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_label;
    QString m_value;
};

} // namespace info

class Support : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit Support(QWidget* parent = nullptr);

    info::CopyField* accountField() const { return m_account; }
    info::CopyField* keyField() const { return m_key; }

private:
    info::CopyField* m_account = nullptr;
    info::CopyField* m_key = nullptr;
};
