// Texts reach the screen as the characters they hold: markup in a stored or
// typed text is never drawn as formatting, a picture or a link.
#include "toolkit/dialogs.h"
#include "toolkit/navigator.h"
#include "toolkit/scaffold.h"
#include "toolkit/snack_bar.h"
#include "toolkit/text_label.h"

#include <QApplication>
#include <QLabel>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <functional>

namespace {

const char* const kMarkup[] = {
    "<b>x</b>",
    "<img src=\"file:///etc/hostname\">",
    "<a href=\"https://example.com\">here</a>",
};

// The label under `root` showing `text`, or nullptr.
QLabel* labelShowing(QWidget* root, const QString& text)
{
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->text() == text)
            return label;
    return nullptr;
}

// A label draws its text literally when its format is plain; with the
// default (automatic) format these texts would be taken as markup.
void expectShownLiterally(QLabel* label, const QString& text)
{
    ASSERT_NE(label, nullptr) << "no label shows " << text.toStdString();
    ASSERT_TRUE(Qt::mightBeRichText(text)) << "the case must look like markup";
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), text);
    EXPECT_FALSE(label->openExternalLinks());
}

} // namespace

TEST(PlainText, ToolkitSurfacesShowMarkupLiterally)
{
    // Each surface puts the text on a fresh page and returns the label it drew.
    const struct {
        const char* surface;
        std::function<QLabel*(toolkit::Scaffold*, const QString&)> show;
    } surfaces[] = {
        {"textLabel", [](toolkit::Scaffold* page, const QString& t) { return toolkit::textLabel(t, page); }},
        {"app bar title", [](toolkit::Scaffold* page, const QString& t) {
             page->setTitle(t);
             return labelShowing(page->appBar(), t);
         }},
        {"snack bar", [](toolkit::Scaffold* page, const QString& t) {
             toolkit::showSnackBar(page, t);
             return labelShowing(toolkit::Navigator::of(page), t);
         }},
        {"dialog title", [](toolkit::Scaffold* page, const QString& t) {
             QWidget* card = toolkit::buildDialogCard({.title = t, .text = QStringLiteral("text")});
             card->setParent(page);
             return labelShowing(card, t);
         }},
        {"dialog text", [](toolkit::Scaffold* page, const QString& t) {
             QWidget* card = toolkit::buildDialogCard({.title = QStringLiteral("title"), .text = t});
             card->setParent(page);
             return labelShowing(card, t);
         }},
    };
    for (const auto& s : surfaces) {
        for (const char* markup : kMarkup) {
            SCOPED_TRACE(std::string(s.surface) + ": " + markup);
            toolkit::Navigator nav;
            nav.resize(500, 400);
            auto* page = new toolkit::Scaffold;
            nav.push(page);
            nav.show();
            const QString text = QString::fromUtf8(markup);
            expectShownLiterally(s.show(page, text), text);
        }
    }
}
