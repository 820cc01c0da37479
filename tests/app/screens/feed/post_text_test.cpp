/*
 * Checks how post text is cut into paragraphs of typed words, which addresses may be opened, and
 * what the text widget shows and does with them. The first two tests feed tables of cases to free
 * functions and need no window, while the widget tests run PostTextView inside the application
 * fixture. The kind given to a word carries through: it selects the anchor written into the
 * document, and on activation it leads either to the system's URL handler or to a page on the
 * navigator.
 */
#include "app_fixture.h"

#include "screens/rooms/search_screen.h"
#include "widgets/post_text.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

using namespace post_text;
using testing_support::AppFixture;

namespace {

// Expected texts end in a space because buildParagraphs puts one after every word, the last of a
// line included.
Piece plain(const char* t) { return {QString::fromUtf8(t), WordKind::Plain}; }
Piece web(const char* t) { return {QString::fromUtf8(t), WordKind::WebLink}; }
Piece room(const char* t) { return {QString::fromUtf8(t), WordKind::RoomLink}; }

// Receives what the system handler is asked to open.
class Handler : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices calls this by name through the meta-object system, so it must stay a slot
    // that takes one QUrl, and its name must match the "open" passed at registration.
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace

TEST(PostText, ParagraphsWordsAndDirections)
{
    const struct {
        const char* name;
        const char* text;
        Variant variant;
        // The flag that closes each paragraph is true for right to left. One Arabic word is enough
        // to set it, and so are the Arabic digits in the room numbers case, while the same number
        // in Latin digits alone leaves it false.
        QList<Paragraph> expected;
    } cases[] = {
        {"empty text", "", Variant::Card, {{{plain(" ")}, false}}},
        {"French line then Arabic line", "Bonjour\nمرحبا", Variant::Card,
         {{{plain("Bonjour ")}, false}, {{plain("مرحبا ")}, true}}},
        {"address between words", "voir https://velnor.example/a?b=1 pour plus", Variant::Card,
         {{{plain("voir "), web("https://velnor.example/a?b=1 "), plain("pour "), plain("plus ")}, false}}},
        {"room numbers", "1234567890123 1234567890123. 123456789012 12345678901234 ١٢٣٤٥٦٧٨٩٠١٢٣", Variant::Card,
         {{{room("1234567890123 "), plain("1234567890123. "), plain("123456789012 "), plain("12345678901234 "),
            plain("١٢٣٤٥٦٧٨٩٠١٢٣ ")},
           true}}},
        {"capitals and bare scheme", "HTTP://x.example https:// http://1234567890123", Variant::Card,
         {{{plain("HTTP://x.example "), web("https:// "), web("http://1234567890123 ")}, false}}},
        {"two spaces make an empty word", "a  b", Variant::Card, {{{plain("a "), plain(" "), plain("b ")}, false}}},
        {"one Arabic word sets a French line right to left", "le cours de رياضيات demain", Variant::Card,
         {{{plain("le "), plain("cours "), plain("de "), plain("رياضيات "), plain("demain ")}, true}}},
        {"empty lines stay", "a\n\nb", Variant::Card,
         {{{plain("a ")}, false}, {{plain(" ")}, false}, {{plain("b ")}, false}}},
        {"feed list: room numbers are plain", "1234567890123 http://a.example", Variant::FeedList,
         {{{plain("1234567890123 "), web("http://a.example ")}, false}}},
        {"square ad: room numbers look like links", "1234567890123", Variant::SquareAd,
         {{{room("1234567890123 ")}, false}}},
        {"markup and scripts are words", "<b>x</b> <img src=x> javascript:alert(1)", Variant::Card,
         {{{plain("<b>x</b> "), plain("<img "), plain("src=x> "), plain("javascript:alert(1) ")}, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(buildParagraphs(QString::fromUtf8(c.text), c.variant), c.expected);
    }
}

TEST(PostText, OnlyWebAddressesWithAHostAreOpenable)
{
    const struct {
        const char* address;
        bool openable;
    } cases[] = {
        {"https://velnor.example/x", true}, {"http://velnor.example", true}, {"https://", false},
        {"http:///etc/passwd", false},      {"javascript:alert(1)", false},  {"file:///etc/passwd", false},
        {"HTTPS://Velnor.example", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(isOpenableWebLink(QUrl(QString::fromLatin1(c.address), QUrl::StrictMode)), c.openable);
    }
}

class PostTextWidget : public AppFixture {};

TEST_F(PostTextWidget, TextIsShownAsTypedWithLinksOnlyOnAddressesAndRooms)
{
    PostTextView view(QStringLiteral("<b>x</b> <img src=\"https://e.example/p.png\"> https://velnor.example\nغرفة 1234567890123"),
                      Qt::black, Variant::Card, QStringLiteral("viewer"), QStringLiteral("MA"));
    // The tags come back as typed characters, so the text was not read as HTML. The only
    // difference from the input is the space added at the end of each line.
    EXPECT_EQ(view.document()->toPlainText(),
              QStringLiteral("<b>x</b> <img src=\"https://e.example/p.png\"> https://velnor.example \nغرفة 1234567890123 "));
    QStringList anchors;
    bool anyBold = false;
    for (QTextBlock b = view.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            // A fragment is a run of text with a single character format, so a link and the space
            // after it come out as two fragments when only the word is an anchor.
            const QTextCharFormat f = it.fragment().charFormat();
            anyBold = anyBold || f.fontWeight() > QFont::Normal;
            EXPECT_FALSE(f.isImageFormat());
            if (f.isAnchor()) {
                anchors << f.anchorHref();
                // Rebuilds the address from its first letter and the visible text: "r" and
                // "1234567890123" give "r:1234567890123". A space inside the link would make the
                // two differ.
                EXPECT_EQ(QStringLiteral("%1:%2").arg(f.anchorHref().at(0), it.fragment().text()), f.anchorHref())
                    << "the link (and its underline) covers the word, not the space after it";
            }
        }
    EXPECT_FALSE(anyBold);
    // The image address is missing here because its word starts with src= and not with the scheme.
    EXPECT_EQ(anchors, QStringList({"w:https://velnor.example", "r:1234567890123"}));
    EXPECT_EQ(view.document()->lastBlock().blockFormat().layoutDirection(), Qt::RightToLeft);
    EXPECT_GT(view.heightForWidth(100), view.heightForWidth(1000)) << "the text wraps within its width";
}

TEST_F(PostTextWidget, LinksOpenTheBrowserOrTheRoomPage)
{
    Handler handler;
    // Handlers are registered per scheme for the whole process, so they are unset at the end. The
    // checks in this test are all EXPECT, which lets a failed one still reach those lines.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &handler, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &handler, "open");

    auto* card = new PostTextView(QStringLiteral("https://velnor.example/a 1234567890123 https://"), Qt::black,
                                  Variant::Card, QStringLiteral("viewer"), QStringLiteral("FR"));
    nav->push(card);
    settle();
    // The text's height depends on its width, so the height is computed for the same 600 pixels
    // before a click position is used.
    card->resize(600, card->heightForWidth(600));

    // A click on the address's first letter opens it.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(3, 8));
    EXPECT_EQ(handler.opened, QList<QUrl>({QUrl("https://velnor.example/a")}));

    card->activate(QStringLiteral("https://"), WordKind::WebLink);
    // The count is still 1 from the click above; the refused address adds nothing.
    EXPECT_EQ(handler.opened.size(), 1) << "an address without a host is refused";

    card->activate(QStringLiteral("1234567890123"), WordKind::RoomLink);
    settle();
    EXPECT_NE(topAs<SearchScreen2>(), nullptr);
    nav->pop();
    settle();

    // The word is still a room link in this variant, as the table above shows, so it is activation
    // that must leave the navigator alone.
    auto* ad = new PostTextView(QStringLiteral("1234567890123"), Qt::black, Variant::SquareAd);
    nav->push(ad);
    settle();
    ad->activate(QStringLiteral("1234567890123"), WordKind::RoomLink);
    settle();
    EXPECT_EQ(nav->top(), ad) << "the square ad's room numbers open nothing";

    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

#include "post_text_test.moc"
