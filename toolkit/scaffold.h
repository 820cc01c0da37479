#pragma once
// The frame of a full page: an optional app bar (back arrow when the page can be
// popped, a title, action buttons), the body, and an optional floating button in
// the bottom corner. Right-to-left pages mirror all of it.
#include <QWidget>

class QLabel;
class QHBoxLayout;
class QToolButton;
class QVBoxLayout;
class QAbstractButton;

namespace toolkit {

class AppBar : public QWidget {
    Q_OBJECT
public:
    explicit AppBar(QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QString title() const;
    // A widget in place of the title text; it fills the title's space unless an
    // alignment is given (a widget of fixed size then keeps its size there).
    void setTitleWidget(QWidget* widget, Qt::Alignment alignment = {});
    void addAction(QWidget* action);
    // Leading widget in place of the automatic back arrow.
    void setLeading(QWidget* widget);
    void setAutomaticBackButton(bool on);
    void setCenterTitle(bool center);
    QToolButton* backButton() const { return m_back; }
    void refreshBackButton();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyTheme();
    QHBoxLayout* m_layout;
    QToolButton* m_back;
    QWidget* m_leading = nullptr;
    QLabel* m_title;
    QWidget* m_titleWidget = nullptr;
    QHBoxLayout* m_actions;
    bool m_autoBack = true;
    bool m_watching = false;
};

class Scaffold : public QWidget {
    Q_OBJECT
public:
    explicit Scaffold(QWidget* parent = nullptr);

    AppBar* appBar();                 // created at first call
    void setTitle(const QString& title) { appBar()->setTitle(title); }
    void setBody(QWidget* body);      // replaces (and deletes) the previous body
    QWidget* body() const { return m_body; }
    void setFloatingActionButton(QAbstractButton* button);
    void setRightToLeft(bool rtl);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeFab();
    QVBoxLayout* m_layout;
    AppBar* m_appBar = nullptr;
    QWidget* m_body = nullptr;
    QAbstractButton* m_fab = nullptr;
};

// A round floating action button with an icon or a short text.
QAbstractButton* makeFloatingActionButton(const QString& textOrIconName, QWidget* parent = nullptr);

} // namespace toolkit
