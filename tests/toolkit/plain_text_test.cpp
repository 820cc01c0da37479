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
#include <QTest>
#include <QToolTip>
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

namespace {

// The text the tooltip window shows for `widget`, read as the tooltip reads
// it (markup when it looks like markup), or an empty text when none shows.
QString shownToolTip(QWidget* widget)
{
    QToolTip::showText(widget->mapToGlobal(QPoint(2, 2)), widget->toolTip(), widget);
    // The first tooltip may fade in: wait until it is up.
    if (!QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000))
        return QString();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* tip = qobject_cast<QLabel*>(top);
        if (!tip || !tip->inherits("QTipLabel") || !tip->isVisible())
            continue;
        if (tip->textFormat() == Qt::PlainText || !Qt::mightBeRichText(tip->text()))
            return tip->text();
        QTextDocument shown;
        shown.setHtml(tip->text());
        return shown.toPlainText();
    }
    return QString();
}

} // namespace

TEST(PlainText, ToolTipsShowMarkupLiterally)
{
    const QString texts[] = {
        QString::fromUtf8(kMarkup[0]),
        QString::fromUtf8(kMarkup[1]),
        QString::fromUtf8(kMarkup[2]),
        QStringLiteral("&lt;b&gt; & <i"),
        QStringLiteral("سعاد <b>"),
        QStringLiteral("plain name"),
    };
    QWidget window;
    window.resize(300, 200);
    auto* target = new QLabel(QStringLiteral("target"), &window);
    target->setGeometry(10, 10, 200, 40);
    window.show();
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        toolkit::setPlainToolTip(target, text);
        EXPECT_EQ(shownToolTip(target), text);
        QToolTip::hideText();
    }
    toolkit::setPlainToolTip(target, QString());
    EXPECT_TRUE(target->toolTip().isEmpty()) << "an empty text shows no tooltip";
}
