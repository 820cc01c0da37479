#pragma once
// The input fields of the login, sign-up and room forms: two single-line text
// fields and two drop-down fields, each in a right-to-left and a left-to-right
// flavour, drawn in the colours of the theme in force (and redrawn when it
// changes).
#include "toolkit/text_input.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

// A single-line text field: the theme's surface colour as fill, a black outline
// at 46% opacity with corners of radius 20 in every state, the hint in the
// body-medium colour and the text in the body-large colour. The text sits at
// the end (right) of the line, also on pages laid out right to left. When
// obscured, every character shows as "•". The field and its controller keep
// the same text both ways.
class TextFieldInput : public QLineEdit {
    Q_OBJECT
public:
    TextFieldInput(toolkit::TextEditingController* textEditingController, bool isPass, const QString& hintText,
                   toolkit::TextInputType textInputType, QWidget* parent = nullptr);

    toolkit::TextEditingController* textEditingController() const { return m_controller; }
    bool isPass() const { return m_isPass; }
    QString hintText() const { return placeholderText(); }
    toolkit::TextInputType textInputType() const { return m_textInputType; }

protected:
    TextFieldInput(toolkit::TextEditingController* textEditingController, bool isPass, const QString& hintText,
                   toolkit::TextInputType textInputType, Qt::Alignment alignment, QWidget* parent);

private:
    void applyTheme();

    QPointer<toolkit::TextEditingController> m_controller;
    bool m_isPass;
    toolkit::TextInputType m_textInputType;
};

// The same field with the text at the start (left) of the line.
class TextFieldInputEN : public TextFieldInput {
    Q_OBJECT
public:
    TextFieldInputEN(toolkit::TextEditingController* textEditingController, bool isPass, const QString& hintText,
                     toolkit::TextInputType textInputType, QWidget* parent = nullptr);
};

// What the two drop-down fields share: one entry per choice in the list's order
// (text at size 16 in the body-large colour), the hint in the theme's hint
// colour while nothing is selected, corners of radius 20 and an outline in the
// theme's colour for content on the background. Choosing an entry calls the
// change handler with its text.
class DropdownButtonInput : public QComboBox {
    Q_OBJECT
public:
    using ChangeHandler = std::function<void(const QString&)>;

    // The selected value; nothing when no choice (or one outside the list) is selected.
    std::optional<QString> selectedValue() const;
    // Shows `value` as selected without calling the change handler.
    void setSelectedValue(const std::optional<QString>& value);
    QStringList items() const;
    QString hintText() const { return placeholderText(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void showPopup() override;

protected:
    DropdownButtonInput(const std::optional<QString>& selectedValue, const QStringList& items, ChangeHandler onChanged,
                        const QString& hintText, bool rightToLeft, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;
    // The fill of the closed field.
    virtual QColor fillColor() const = 0;

private:
    void applyTheme();

    ChangeHandler m_onChanged;
};

// The drop-down field laid out right to left, filled with the theme's surface colour.
class DropdownButtonInputAR : public DropdownButtonInput {
    Q_OBJECT
public:
    DropdownButtonInputAR(const std::optional<QString>& selectedValue, const QStringList& items,
                          ChangeHandler onChanged, const QString& hintText, QWidget* parent = nullptr);

protected:
    QColor fillColor() const override;
};

// The drop-down field laid out left to right, filled with the page background colour.
class DropdownButtonInputEN : public DropdownButtonInput {
    Q_OBJECT
public:
    DropdownButtonInputEN(const std::optional<QString>& selectedValue, const QStringList& items,
                          ChangeHandler onChanged, const QString& hintText, QWidget* parent = nullptr);

protected:
    QColor fillColor() const override;
};
