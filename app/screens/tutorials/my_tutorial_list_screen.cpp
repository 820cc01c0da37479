/*
 * Listens to one teacher's courses and rebuilds a column of cards on every snapshot. The listener
 * leads to showCourses(), which first clears through showEmpty(), then turns the documents into
 * Row values and one card per row. A click passes the row's index to open(), which hands the
 * stored document data to the editor. m_rows and m_cards are filled and cleared together, so an
 * index means the same course in both.
 */
#include "screens/tutorials/my_tutorial_list_screen.h"

#include "cloud/app.h"
#include "common/log.h"
#include "resources/tutorial_service.h"
#include "screens/tutorials/glyph_icon.h"
#include "screens/tutorials/teacher_pages.h"
#include "toolkit/plain_scroll_area.h"
#include "toolkit/navigator.h"
#include "toolkit/progress_indicator.h"
#include "toolkit/text_label.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QLabel* listLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A one-line label that cuts its text with an ellipsis and shows it whole as a tooltip.
class ListElidedLabel : public QLabel {
public:
    // The ignored width policy and the minimum of 1 let the layout squeeze the label below its
    // text width, so a long name cannot widen the card.
    explicit ListElidedLabel(QString text) : m_full(std::move(text))
    {
        setTextFormat(Qt::PlainText);
        toolkit::setPlainToolTip(this, m_full);
        setMinimumWidth(1);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(m_full);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // Cuts from m_full and not from the text on display, so that widening the label brings
        // back the characters removed earlier.
        setText(QFontMetrics(font()).elidedText(m_full, Qt::ElideRight, width()));
    }

private:
    QString m_full;
};

QString tutorialTextOr(const cloud::ValueMap& data, const QString& key, const QString& fallback)
{
    // A missing key and a value of another type are treated alike: a number stored under "name"
    // also gives the fallback.
    const cloud::Value* v = data.find(key);
    return (v && v->isText()) ? v->asText() : fallback;
}

QPushButton* courseCard(const MyTutorialListScreen::Row& row)
{
    auto* card = new QPushButton;
    card->setObjectName(QStringLiteral("courseCard"));
    card->setCursor(Qt::PointingHandCursor);
    card->setStyleSheet(QStringLiteral("QPushButton#courseCard { background: palette(base); border: none;"
                                       " border-radius: 12px; }"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    auto* name = new ListElidedLabel(row.name);
    name->setObjectName(QStringLiteral("courseName"));
    QFont nameFont = name->font();
    nameFont.setPixelSize(18);
    nameFont.setBold(true);
    name->setFont(nameFont);
    column->addWidget(name);
    auto* bar = new QFrame;
    bar->setFixedHeight(3);
    bar->setStyleSheet(QStringLiteral("background: %1;").arg(row.colour.name()));
    column->addWidget(bar);
    auto* details = new QHBoxLayout;
    details->addWidget(listLabel(row.priceText));
    details->addStretch(1);
    details->addWidget(listLabel(row.typeText));
    column->addLayout(details);
    auto* stateRow = new QHBoxLayout;
    auto* state = listLabel(row.state);
    state->setObjectName(QStringLiteral("courseState"));
    state->setStyleSheet(QStringLiteral("color: %1; font-weight: bold; font-size: 14px;").arg(row.colour.name()));
    stateRow->addWidget(state);
    stateRow->addStretch(1);
    auto* arrow = new QLabel;
    arrow->setPixmap(glyphPixmap(glyphs::Forward, Qt::gray, 18, QStringLiteral("›")));
    stateRow->addWidget(arrow);
    column->addLayout(stateRow);
    // A push button takes its size hint from its own text and icon, not from a layout placed
    // inside it. Without this minimum the card would be squeezed to the height of an empty button.
    card->setMinimumHeight(column->sizeHint().height());
    return card;
}

} // namespace

MyTutorialListScreen::MyTutorialListScreen(QString uid, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_uid(std::move(uid))
{
    setObjectName(QStringLiteral("MyTutorialListScreen"));
    setRightToLeft(true);
    setTitle(QStringLiteral("قائمة الدروس"));
    QFont titleFont = appBar()->font();
    titleFont.setBold(true);
    appBar()->setFont(titleFont);

    m_stack = new QStackedWidget;
    // The order of the pages matters: 0 is the progress indicator, 1 the empty text and 2 the
    // list, which showCourses() selects by its number.
    m_stack->addWidget(toolkit::makeCentredProgressIndicator());
    m_empty = listLabel(QStringLiteral("لا توجد دروس حاليًا."));
    m_empty->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_empty);
    auto* scroll = toolkit::makePlainScrollArea();
    auto* holder = new QWidget;
    m_list = new QVBoxLayout(holder);
    m_list->setContentsMargins(12, 12, 12, 12);
    m_list->setSpacing(10);
    // This stretch stays the last item and keeps a short list at the top; cards are inserted
    // before it.
    m_list->addStretch(1);
    scroll->setWidget(holder);
    m_stack->addWidget(scroll);
    setBody(m_stack);

    // The callbacks hold a guarded pointer, so one that runs after the page is gone does nothing
    // to it; the error callback still writes its log line.
    QPointer<MyTutorialListScreen> self(this);
    const cloud::Query query = TutorialService().coursesBy(m_uid);
    m_query = query.snapshots(
        this,
        [self](const cloud::QuerySnapshot& snapshot) {
            if (self)
                self->showCourses(snapshot);
        },
        [self](const cloud::Error& e) {
            velnor::logLine(QStringLiteral("Error fetching your courses: ") + e.text());
            if (self)
                self->showEmpty();
        });
}

QString MyTutorialListScreen::emptyText() const
{
    return m_stack->currentWidget() == m_empty ? m_empty->text() : QString();
}

// Serves as both the reset and the empty state. A failed query ends here too, so the user sees the
// same text as for a teacher without courses, and only the log tells them apart.
void MyTutorialListScreen::showEmpty()
{
    m_loaded = true;
    for (QAbstractButton* card : std::as_const(m_cards)) {
        m_list->removeWidget(card);
        // deleteLater() waits for the event loop and a card taken out of the layout is still a
        // visible child, so it is hidden at once.
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    m_rows.clear();
    m_stack->setCurrentWidget(m_empty);
}

void MyTutorialListScreen::showCourses(const cloud::QuerySnapshot& snapshot)
{
    // Starts from nothing on every snapshot, so changed, removed and reordered courses need no
    // separate handling.
    showEmpty();
    if (snapshot.isEmpty())
        return;
    for (const cloud::DocumentSnapshot& doc : snapshot.docs()) {
        const cloud::ValueMap& d = doc.data();
        const teacher::ReviewState state = teacher::reviewState(d.find(QStringLiteral("accepted")),
                                                                d.find(QStringLiteral("active")));
        Row row{doc.id(),
                tutorialTextOr(d, QStringLiteral("name"), QStringLiteral("بدون عنوان")),
                QStringLiteral("السعر: DZD ") + teacher::wholeNumberText(d.find(QStringLiteral("price"))),
                QStringLiteral("النوع: ") + tutorialTextOr(d, QStringLiteral("type"), QStringLiteral("غير محدد")),
                state.label,
                state.colour,
                d};
        QPushButton* card = courseCard(row);
        // Taken before the append, so it is the position this row is about to get: the first card
        // gets 0. It stays correct because rows are only appended until the next full rebuild.
        const int index = int(m_rows.size());
        connect(card, &QPushButton::clicked, this, [this, index] { open(index); });
        // count() includes the stretch: with two cards it is 3, so the new card goes in at 2,
        // after the cards and before the stretch.
        m_list->insertWidget(m_list->count() - 1, card);
        m_rows.append(row);
        m_cards.append(card);
    }
    m_stack->setCurrentIndex(2);
}

void MyTutorialListScreen::open(int index)
{
    toolkit::Navigator* nav = toolkit::Navigator::of(this);
    if (!nav || index < 0 || index >= m_rows.size())
        return;
    // The editor may come back null, in which case the click does nothing.
    if (QWidget* editor = teacher::makeTutorialDetailScreen(m_rows[index].data))
        nav->push(editor);
}
