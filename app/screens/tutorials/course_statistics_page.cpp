/*
 * Fetches the courses of one user and shows a card of figures for each. The constructor puts a
 * progress indicator into a stack and starts load(), which turns the documents into rows of four
 * texts and ends in either showCourses() or showError(). Those two append their view to the stack
 * and switch to it, and they record in m_view which state the page is in. The coroutine checks
 * that the page still exists before it calls them.
 */
#include "screens/tutorials/course_statistics_page.h"

#include "cloud/app.h"
#include "common/log.h"
#include "resources/tutorial_service.h"
#include "common/spawn.h"
#include "screens/tutorials/glyph_icon.h"
#include "screens/tutorials/teacher_pages.h"
#include "toolkit/plain_scroll_area.h"
#include "toolkit/navigator.h"
#include "toolkit/progress_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Plain text is set explicitly because course names and error texts pass through here, and QLabel
// would otherwise render a text that looks like markup.
QLabel* label(const QString& text, int pixelSize, bool bold, Qt::Alignment alignment = Qt::AlignCenter)
{
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setAlignment(alignment);
    QFont font = l->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    l->setFont(font);
    return l;
}

// Equal stretches above and below keep the widgets in the vertical middle. The layout makes them
// children of the returned view, which then owns them.
QWidget* centredColumn(const QList<QWidget*>& widgets)
{
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    for (QWidget* w : widgets)
        column->addWidget(w, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

} // namespace

CourseStatisticsPage::CourseStatisticsPage(QString uid, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_uid(std::move(uid))
{
    setObjectName(QStringLiteral("CourseStatisticsPage"));
    setRightToLeft(true);
    setTitle(QStringLiteral("الاحصائيات"));
    appBar()->setCenterTitle(true);
    QFont titleFont = appBar()->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(20);
    appBar()->setFont(titleFont);
    // The stack must exist before load() is started below: a QCoro task runs immediately up to its
    // first suspension, and both of its endings use m_stack.
    m_stack = new QStackedWidget;
    m_stack->addWidget(toolkit::makeCentredProgressIndicator());
    setBody(m_stack);
    velnor::spawn(load(), QStringLiteral("Error fetching statistics"));
}

// Collects everything into a local list first, so the page is touched once at the end, and a
// failure part way through shows the error instead of some of the courses.
QCoro::Task<> CourseStatisticsPage::load()
{
    QPointer<CourseStatisticsPage> self(this);
    const QString uid = m_uid;
    QList<QStringList> cards;
    try {
        const cloud::QuerySnapshot snapshot = co_await TutorialService().coursesBy(uid).get();
        for (const cloud::DocumentSnapshot& doc : snapshot.docs()) {
            const cloud::ValueMap& d = doc.data();
            const cloud::Value* name = d.find(QStringLiteral("name"));
            const cloud::Value* members = d.find(QStringLiteral("members"));
            // A members field that is absent or not a list counts as no subscribers.
            const qsizetype count = (members && members->isList()) ? members->asList().size() : 0;
            // The order is fixed: name, subscribers, rating, profit. showCourses() reads the
            // entries by index, so the two must change together.
            cards.append({(name && name->isText()) ? name->asText() : QString(),
                          QStringLiteral("المشتركين في الدورة: ") + QString::number(count),
                          QStringLiteral("التقييم: ") + teacher::realText(d.find(QStringLiteral("rating"))),
                          QStringLiteral("الارباح: ") + teacher::wholeNumberText(d.find(QStringLiteral("teacherprofit")))});
        }
    } catch (const std::exception&) {
        // The text is taken while the exception is being handled and is then used for both the log
        // and the page. Logging happens even when the page is already gone.
        const QString error = velnor::currentExceptionText();
        velnor::logLine(QStringLiteral("Error fetching statistics: ") + error);
        if (self)
            self->showError(error);
        co_return;
    }
    if (self)
        self->showCourses(cards);
}

void CourseStatisticsPage::showError(const QString& error)
{
    m_view = View::Error;
    m_errorText = error;
    auto* icon = new QLabel;
    icon->setPixmap(glyphPixmap(glyphs::Error, QColor(0xF4, 0x43, 0x36), 64, QStringLiteral("!")));
    m_stack->addWidget(centredColumn({icon, label(QStringLiteral("حدث خطأ ما"), 18, true),
                                      label(QStringLiteral("تفاصيل الخطأ: ") + error, 14, false)}));
    // addWidget appends, so the last index is the view just added; the progress indicator stays in
    // the stack, no longer visible.
    m_stack->setCurrentIndex(m_stack->count() - 1);
}

void CourseStatisticsPage::showCourses(const QList<QStringList>& cards)
{
    m_cards = cards;
    // A user without courses gets an invitation to create one instead of an empty list.
    if (cards.isEmpty()) {
        m_view = View::NoCourse;
        auto* icon = new QLabel;
        icon->setPixmap(glyphPixmap(glyphs::School, QColor(0x9E, 0x9E, 0x9E), 80, QStringLiteral("🎓")));
        auto* create = new QPushButton(QStringLiteral("انشاء دورة"));
        create->setObjectName(QStringLiteral("createCourse"));
        create->setIcon(QIcon(glyphPixmap(glyphs::Add, Qt::white, 20, QStringLiteral("+"))));
        create->setCursor(Qt::PointingHandCursor);
        connect(create, &QPushButton::clicked, this, [this] {
            toolkit::Navigator* nav = toolkit::Navigator::of(this);
            // The page is created only when a navigator was found, so no widget is made that
            // nobody would take over. If the factory returns null, the click does nothing.
            if (QWidget* page = nav ? teacher::makeAddTutorialScreen() : nullptr)
                nav->push(page);
        });
        m_stack->addWidget(centredColumn({icon, label(QStringLiteral("ليس لديك دورات بعد"), 22, true),
                                          label(QStringLiteral("ابدأ بإنشاء دورة جديدة لجذب الطلاب"), 16, false),
                                          create}));
        m_stack->setCurrentIndex(m_stack->count() - 1);
        return;
    }
    m_view = View::Courses;
    auto* scroll = toolkit::makePlainScrollArea();
    auto* holder = new QWidget;
    auto* list = new QVBoxLayout(holder);
    list->setContentsMargins(12, 12, 12, 12);
    list->setSpacing(10);
    for (const QStringList& c : cards) {
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("statisticsCard"));
        card->setStyleSheet(QStringLiteral("QFrame#statisticsCard { background: palette(base); border-radius: 12px; }"));
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(16, 12, 16, 12);
        // Leading and trailing follow the layout direction: on this right-to-left page the name
        // and figures sit on the right and the profit on the left.
        column->addWidget(label(c[0], 18, true, Qt::AlignLeading | Qt::AlignVCenter));
        auto* row = new QHBoxLayout;
        auto* numbers = new QVBoxLayout;
        numbers->addWidget(label(c[1], 14, false, Qt::AlignLeading | Qt::AlignVCenter));
        numbers->addWidget(label(c[2], 14, false, Qt::AlignLeading | Qt::AlignVCenter));
        // The stretch gives the figures all spare width, which pushes the profit to the far edge
        // of the card.
        row->addLayout(numbers, 1);
        row->addWidget(label(c[3], 16, true, Qt::AlignTrailing | Qt::AlignVCenter));
        column->addLayout(row);
        list->addWidget(card);
    }
    // Takes up the remaining height, so that a few cards stay at the top instead of spreading over
    // the page.
    list->addStretch(1);
    scroll->setWidget(holder);
    m_stack->addWidget(scroll);
    m_stack->setCurrentWidget(scroll);
}
