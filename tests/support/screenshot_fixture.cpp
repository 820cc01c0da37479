/*
 * Gathers the texts a widget tree would show and checks a page for the ones a test expects.
 * expectShows calls shownTexts once and searches that list for each expected text, so a failure
 * can report the missing texts beside the full list it searched.
 */
#include "screenshot_fixture.h"

#include "widgets/post_text.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

namespace testing_support {

QStringList shownTexts(const QWidget* root)
{
    QStringList texts;
    // isVisibleTo asks whether the widget would appear if root were shown, so a page that was
    // never opened on screen can be checked too.
    const auto shown = [root](const QWidget* w) { return w->isVisibleTo(root) || w == root; };
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (!shown(w))
            continue;
        // The first cast that matches supplies the text, so a widget adds at most one entry.
        if (const auto* post = qobject_cast<const post_text::PostTextView*>(w))
            texts.append(post->document()->toPlainText());
        else if (const auto* label = qobject_cast<const QLabel*>(w))
            texts.append(label->text());
        else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            texts.append(button->text());
        else if (const auto* line = qobject_cast<const QLineEdit*>(w))
            texts.append(line->text().isEmpty() ? line->placeholderText() : line->text());
        else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w))
            texts.append(plain->toPlainText().isEmpty() ? plain->placeholderText() : plain->toPlainText());
        else if (const auto* rich = qobject_cast<const QTextEdit*>(w))
            texts.append(rich->toPlainText());
        else if (const auto* box = qobject_cast<const QComboBox*>(w))
            texts.append(box->currentText());
    }
    // A null QString equals an empty one, so this drops both.
    texts.removeAll(QString());
    return texts;
}

void expectShows(const QWidget* root, const QStringList& texts, const char* page)
{
    const QStringList all = shownTexts(root);
    QStringList missing;
    for (const QString& text : texts) {
        bool found = false;
        // The match is case-sensitive: "Save" is found in "Save draft" but not in "save".
        for (const QString& one : all)
            found = found || one.contains(text);
        if (!found)
            missing.append(text);
    }
    EXPECT_TRUE(missing.isEmpty()) << page << " lacks: " << missing.join(QStringLiteral(" | ")).toStdString()
                                   << "\nit shows: " << all.join(QStringLiteral(" | ")).toStdString();
}

} // namespace testing_support
