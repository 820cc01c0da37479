#pragma once
// The wide shell's side drawer: a header with the logo on a dark background and
// the entries of the information pages, titled for the session's edition
// Session::country when the drawer opens. An entry closes the drawer and pushes
// its page as a full page. A click beside the panel closes it.
#include <QWidget>

class QPushButton;
class QVBoxLayout;

class WebDrawer : public QWidget {
    Q_OBJECT
public:
    explicit WebDrawer(QWidget* parent);

    void open();
    void close();
    bool isOpen() const { return isVisible(); }
    QList<QPushButton*> entries() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
    void place();

    QWidget* m_panel;
    QVBoxLayout* m_entries;
};
