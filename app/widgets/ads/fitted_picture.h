#pragma once
// A network picture that keeps its proportions and never grows past its own
// size: as wide as it is, or as its column when the column is narrower.
#include "toolkit/network_image.h"

class FittedPicture : public toolkit::NetworkImage {
    Q_OBJECT
public:
    explicit FittedPicture(QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();
};
