#pragma once
// An outlined drop-down field of the self-tests. It draws itself (outline, text
// on the leading side, arrow on the trailing side) because style sheets lose the
// right-to-left alignment of a combo box's text.
#include <QComboBox>

namespace revision {

class ChoiceBox : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceBox(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace revision
