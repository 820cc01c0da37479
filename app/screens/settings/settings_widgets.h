#pragma once
// Pieces of the settings pages: a list row and a labelled text field.
#include <QAbstractButton>
#include <QIcon>
#include <QWidget>

class QLineEdit;

namespace toolkit {
class TextEditingController;
}

namespace settings {

// A full-width list row: the icon in front, then the text, both in one colour.
class SettingItem : public QAbstractButton {
    Q_OBJECT
public:
    SettingItem(const QIcon& icon, const QString& text, const QColor& colour, QWidget* parent = nullptr);
    QColor colour() const { return m_colour; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
};

// A caption over a single-line field that shares its text with `controller`;
// `obscure` hides the characters.
class LabelledField : public QWidget {
    Q_OBJECT
public:
    LabelledField(const QString& label, toolkit::TextEditingController* controller, bool obscure,
                  QWidget* parent = nullptr);
    QString label() const { return m_label; }
    QLineEdit* edit() const { return m_edit; }

private:
    void applyTheme();
    QString m_label;
    QLineEdit* m_edit;
};

// The page's main button.
QAbstractButton* makeModifyButton(QWidget* parent = nullptr);

// Ends a change made from a page: a `failure` (empty when there is none) is
// logged and shown on the page while it exists; a success shows `success` and
// closes the page when it is the top one. `page` is null once it is gone.
void finishChange(QWidget* page, const QString& failure, const QString& success);

} // namespace settings
