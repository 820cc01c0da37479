// The reference for start-up: a bare Qt Widgets window of the program's size,
// built with the project's settings and no application code. It shows the
// window and runs until it is ended.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.resize(1280, 720);
    window.show();
    return app.exec();
}
