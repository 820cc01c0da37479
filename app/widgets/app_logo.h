#pragma once
// The program's logo: the light picture while a light theme is in force, the
// dark one while a dark theme is; it follows theme changes.
#include <QWidget>

class QSvgRenderer;

class AppLogo : public QWidget {
    Q_OBJECT
public:
    // Which picture: the one for the theme in force, or a fixed one for a
    // background that does not follow the theme (dark bars, dark headers).
    enum class Variant { FollowTheme, OnDark, OnLight };

    // `height` in logical pixels; the width follows the picture's proportions.
    explicit AppLogo(int height = 64, QWidget* parent = nullptr, Variant variant = Variant::FollowTheme);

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
    Variant m_variant;
    QString m_picture;
    QSvgRenderer* m_renderer;
};
