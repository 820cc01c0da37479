/*
 * Shows one library folder as a live list and lets the user open its items or add new ones. The
 * constructor builds a waiting page and a list page, then starts a query listener; each snapshot
 * goes to showItems, which rebuilds cards and items together. A tap hands the card's index to
 * openItem. For a creation, the dialog's inputs feed two controllers owned by the screen, and
 * createItem writes their texts to the store. It adds no card itself: the list changes only
 * through the listener.
 */
#include "screens/libma/folder_screen.h"

#include "cloud/app.h"
#include "common/log.h"
#include "common/spawn.h"
#include "screens/pdf/pdf_viewer_screen.h"
#include "screens/tutorials/glyph_icon.h"
#include "services/library_service.h"
#include "toolkit/plain_scroll_area.h"
#include "toolkit/dialogs.h"
#include "toolkit/navigator.h"
#include "toolkit/progress_indicator.h"
#include "toolkit/text_input.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QColor kFolderColour(0xB3, 0x9D, 0xDB); // light purple
const QColor kFileColour(0xF4, 0x43, 0x36);   // red

// A missing field and a field of another type both come back as empty text, so one odd field does
// not keep an item out of the list.
QString folderTextOf(const cloud::ValueMap& data, const QString& key)
{
    const cloud::Value* v = data.find(key);
    return (v && v->isText()) ? v->asText() : QString();
}

QPushButton* itemCardFor(const FolderScreen::Item& item)
{
    auto* card = new QPushButton;
    // The style sheet below selects by this name, so the two must change together.
    card->setObjectName(QStringLiteral("libmaItem"));
    card->setCursor(Qt::PointingHandCursor);
    // A QPushButton works out its size from its own text and icon, which are empty here, and not
    // from a layout inside it. The minimum makes room for the row: 8 + 28 + 8 = 44 pixels for the
    // icon and margins.
    card->setMinimumHeight(56);
    card->setStyleSheet(QStringLiteral("QPushButton#libmaItem { background: palette(base); border: none;"
                                       " border-radius: 8px; text-align: left; }"
                                       "QPushButton#libmaItem:hover { background: palette(alternate-base); }"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(16);
    // Any other type, even an empty one, is drawn as a file; openItem draws the same line.
    const bool folder = item.type == QLatin1String("folder");
    auto* icon = new QLabel;
    icon->setPixmap(folder ? glyphPixmap(glyphs::Folder, kFolderColour, 28, QStringLiteral("📁"))
                           : glyphPixmap(glyphs::File, kFileColour, 28, QStringLiteral("📄")));
    row->addWidget(icon);
    auto* name = new QLabel(item.name);
    // Names come from the store. As plain text, a name with angle brackets is shown as typed
    // instead of being rendered as rich text.
    name->setTextFormat(Qt::PlainText);
    name->setObjectName(QStringLiteral("itemName"));
    row->addWidget(name, 1);
    auto* arrow = new QLabel;
    arrow->setPixmap(glyphPixmap(glyphs::Forward, Qt::gray, 18, QStringLiteral("›")));
    row->addWidget(arrow);
    return card;
}

// Ties a line edit to a controller in both directions. The edit starts with the controller's text,
// so a form opened again shows what was typed before.
QLineEdit* boundInput(toolkit::TextEditingController* controller, const QString& hint, const QString& objectName)
{
    auto* input = new QLineEdit(controller->text());
    input->setObjectName(objectName);
    input->setPlaceholderText(hint);
    // textEdited reports the user's typing but not setText, so a text that came from the
    // controller is not sent back to it.
    QObject::connect(input, &QLineEdit::textEdited, controller, &toolkit::TextEditingController::setText);
    // The input is the context object, so this connection ends with the form while the controller
    // lives on with the screen.
    QObject::connect(controller, &toolkit::TextEditingController::textChanged, input, [input](const QString& text) {
        // setText moves the cursor to the end. Skipping an equal text leaves the cursor alone when
        // the user's own keystroke comes back through the controller.
        if (input->text() != text)
            input->setText(text);
    });
    return input;
}

// The dialog closes itself (a creation, a tap outside); nothing follows it.
QCoro::Task<> showCreationDialog(QWidget* context, toolkit::DialogOptions options)
{
    co_await toolkit::showDialog(context, std::move(options));
}

} // namespace

FolderScreen::FolderScreen(QString parentFolderId, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_parentFolderId(std::move(parentFolderId))
    , m_name(new toolkit::TextEditingController(this))
    , m_link(new toolkit::TextEditingController(this))
{
    setObjectName(QStringLiteral("FolderScreen"));
    setRightToLeft(true);
    setTitle(QStringLiteral("مكتبة المصادر"));
    appBar()->setCenterTitle(true);

    // Page 0 is the progress indicator and page 1 the list. showItems switches by number, so the
    // order of the two addWidget calls matters.
    m_stack = new QStackedWidget;
    m_stack->addWidget(toolkit::makeCentredProgressIndicator());
    auto* scroll = toolkit::makePlainScrollArea();
    m_listHolder = new QWidget;
    m_list = new QVBoxLayout(m_listHolder);
    m_list->setContentsMargins(12, 12, 12, 12);
    m_list->setSpacing(8);
    // This stretch stays the last entry and pushes the cards to the top.
    m_list->addStretch(1);
    scroll->setWidget(m_listHolder);
    m_stack->addWidget(scroll);
    setBody(m_stack);

    m_addButton = toolkit::makeFloatingActionButton(QStringLiteral("+"));
    m_addButton->setObjectName(QStringLiteral("addItem"));
    connect(m_addButton, &QAbstractButton::clicked, this, [this] { showCreateDialog(); });
    setFloatingActionButton(m_addButton);

    QPointer<FolderScreen> self(this);
    const cloud::Query query = library_service::itemsIn(m_parentFolderId);
    // An error is only logged: the page keeps what it last showed, which is the progress indicator
    // if no snapshot has come yet.
    m_query = query.snapshots(
        this,
        [self](const cloud::QuerySnapshot& snapshot) {
            if (self)
                self->showItems(snapshot);
        },
        [](const cloud::Error& e) { velnor::logLine(QStringLiteral("Error listening to the library: ") + e.text()); });
}

// Rebuilds the list from nothing for each snapshot. m_items and m_cards are cleared and filled in
// step, so card i belongs to item i; the click handlers rely on that.
void FolderScreen::showItems(const cloud::QuerySnapshot& snapshot)
{
    m_loaded = true;
    for (QAbstractButton* card : std::as_const(m_cards)) {
        m_list->removeWidget(card);
        // The card may be the sender of a click still being handled, so it is deleted later;
        // hiding it keeps it from showing among the new cards until then.
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    m_items.clear();
    for (const cloud::DocumentSnapshot& doc : snapshot.docs()) {
        const cloud::ValueMap& d = doc.data();
        const cloud::Value* name = d.find(QStringLiteral("name"));
        if (!name || !name->isText())
            continue; // an item without a name cannot be drawn
        Item item{doc.id(), folderTextOf(d, QStringLiteral("type")), name->asText(), folderTextOf(d, QStringLiteral("link"))};
        auto* card = itemCardFor(item);
        // Read before the append, so it is the place this item is about to get. Skipped documents
        // use up no number: if the second of three has no name, the third gets index 1.
        const int index = int(m_items.size());
        connect(card, &QAbstractButton::clicked, this, [this, index] { openItem(index); });
        // The place just before the stretch: with two cards in the list count() is 3, so the new
        // card goes in at 2.
        m_list->insertWidget(m_list->count() - 1, card);
        m_items.append(item);
        m_cards.append(card);
    }
    // An empty folder gets here as well and shows an empty list instead of the indicator.
    m_stack->setCurrentIndex(1);
}

// Returns null for an index out of range.
QAbstractButton* FolderScreen::itemCard(int index) const { return m_cards.value(index); }

void FolderScreen::openItem(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    toolkit::Navigator* nav = toolkit::Navigator::of(this);
    if (!nav)
        return;
    const Item& item = m_items[index];
    // A subfolder gets a screen of its own, which runs its own query on the item's id.
    if (item.type == QLatin1String("folder"))
        nav->push(new FolderScreen(item.id));
    else
        nav->push(new PDFViewerScreen(item.link));
}

void FolderScreen::showCreateDialog()
{
    // m_dialogContent turns null by itself when the form is destroyed, so it also tells whether a
    // form is still there; a second call in the meantime does nothing.
    if (!toolkit::Navigator::of(this) || m_dialogContent)
        return;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("createItemForm"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(boundInput(m_name, QStringLiteral("Name"), QStringLiteral("nameInput")));
    column->addWidget(boundInput(m_link, QStringLiteral("Link (for files only)"), QStringLiteral("linkInput")));
    m_dialogContent = content;

    toolkit::DialogOptions options;
    options.title = QStringLiteral("Create Folder/File");
    options.content = content;
    options.objectName = QStringLiteral("createItemDialog");
    QPointer<FolderScreen> self(this);
    options.actions = {
        toolkit::DialogAction{QStringLiteral("Create Folder"), {}, false,
                              [self] {
                                  if (self)
                                      velnor::spawn(self->createItem(QStringLiteral("folder")));
                              }},
        toolkit::DialogAction{QStringLiteral("Create File"), {}, false,
                              [self] {
                                  if (self)
                                      velnor::spawn(self->createItem(QStringLiteral("file")));
                              }},
    };
    // Spawned rather than awaited, so this method returns while the dialog is still open.
    velnor::spawn(showCreationDialog(this, std::move(options)));
}

QCoro::Task<> FolderScreen::createItem(QString type)
{
    QPointer<FolderScreen> self(this);
    const cloud::DocumentReference ref = library_service::newItem();
    const bool folder = type == QLatin1String("folder");
    // The texts are read into this map before the co_await, so typing during the write does not
    // change what is stored.
    cloud::ValueMap item;
    item.insert(QStringLiteral("id"), ref.id());
    item.insert(QStringLiteral("type"), type);
    item.insert(QStringLiteral("name"), m_name->text());
    // A folder stores a default Value here, whatever the link input holds.
    item.insert(QStringLiteral("link"), folder ? cloud::Value() : cloud::Value(m_link->text()));
    item.insert(QStringLiteral("parentFolderId"), m_parentFolderId);
    item.insert(QStringLiteral("subfolderIds"), cloud::ValueList());
    try {
        co_await ref.set(item);
    } catch (const std::exception&) {
        // The dialog stays open with its texts, so the user can try again.
        velnor::logLine(QStringLiteral("Error creating library item: ") + velnor::currentExceptionText());
        co_return;
    }
    // The screen may have been destroyed during the write; from here on its members are reached
    // through self.
    if (!self)
        co_return;
    toolkit::Navigator* nav = toolkit::Navigator::of(self);
    // The user may have closed the dialog during the write. Without this check, pop would then
    // take away whichever page is on top.
    if (nav && self->m_dialogContent && nav->isCurrent(self->m_dialogContent))
        nav->pop();
    // Reached only after a successful write, whether or not the dialog is still open.
    self->m_name->setText(QString());
    self->m_link->setText(QString());
}
