#pragma once
// The program's logo: the light picture while a light theme is in force, the
// dark one while a dark theme is; it follows theme changes.
#include <QWidget>

class QSvgRenderer;

class AppLogo : public QWidget {
    Q_OBJECT
public:
    // `height` in logical pixels; the width follows the picture's proportions.
    explicit AppLogo(int height = 64, QWidget* parent = nullptr);

    // Resource path of the picture shown now.
    QString picture() const { return m_picture; }

    QSize sizeHint() const override;

    static QString lightPicture();
    static QString darkPicture();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followTheme();

    int m_height;
    QString m_picture;
    QSvgRenderer* m_renderer;
};
