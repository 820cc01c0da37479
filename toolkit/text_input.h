#pragma once
// What text fields share: the controller that holds a field's text (owned by
// the page, so the text outlives a rebuilt field) and the kind of keyboard a
// field asks for.
#include <QObject>
#include <QString>

namespace toolkit {

class TextEditingController : public QObject {
    Q_OBJECT
public:
    explicit TextEditingController(QObject* parent = nullptr)
        : QObject(parent)
    {
    }
    explicit TextEditingController(QString text, QObject* parent = nullptr)
        : QObject(parent)
        , m_text(std::move(text))
    {
    }

    QString text() const { return m_text; }
    void setText(const QString& text)
    {
        if (text == m_text)
            return;
        m_text = text;
        Q_EMIT textChanged(m_text);
    }
    void clear() { setText(QString()); }

Q_SIGNALS:
    void textChanged(const QString& text);

private:
    QString m_text;
};

enum class TextInputType { Text, Multiline, Number, Phone, EmailAddress };

// The input-method hints of a keyboard kind (they matter to on-screen keyboards).
inline Qt::InputMethodHints inputMethodHints(TextInputType type)
{
    switch (type) {
    case TextInputType::Number:
        return Qt::ImhDigitsOnly;
    case TextInputType::Phone:
        return Qt::ImhDialableCharactersOnly;
    case TextInputType::EmailAddress:
        return Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase;
    case TextInputType::Multiline:
        return Qt::ImhMultiLine;
    case TextInputType::Text:
        break;
    }
    return Qt::ImhNone;
}

} // namespace toolkit
