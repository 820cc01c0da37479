/*
 * Lets a player tick subjects and chapters for a duel, saves the choice and opens the waiting
 * screen. The constructor starts a fetch that reads the user's record and settles the stream code,
 * from which the offered lists are looked up and the tick boxes built. The marks in m_subjectMarks
 * and m_chapterMarks are what counts: click handlers change them, refreshBoxes copies them back
 * onto the boxes, and selections reads the marks rather than the widgets. The coroutines that do
 * the reading and saving are static and hold the page through a QPointer, because it can be
 * destroyed while they are suspended.
 */
#include "screens/challenges/subject_choice_page.h"

#include "cloud/app.h"
#include "common/log.h"
#include "common/spawn.h"
#include "services/duel_store.h"
#include "screens/challenges/waiting_screen.h"
#include "screens/challengesfr/waiting_screenfr.h"
#include "toolkit/plain_scroll_area.h"
#include "toolkit/navigator.h"
#include "toolkit/progress_indicator.h"
#include "toolkit/snack_bar.h"
#include "toolkit/theme.h"
#include "utils/session.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace duel {

SubjectChoicePage::SubjectChoicePage(const DuelVariant& variant, QWidget* parent)
    : toolkit::Scaffold(parent), m_variant(variant)
{
    setRightToLeft(variant.rightToLeft);
    setTitle(variant.choiceTitle);
    auto* body = new QWidget;
    m_stack = new QStackedLayout(body);
    m_stack->addWidget(toolkit::makeCentredProgressIndicator());
    setBody(body);
    // A QCoro task runs at once up to its first suspension, so fetch already uses the page inside
    // this constructor. Its failure branch adds to m_stack, which is why the stack has to exist
    // before this line.
    velnor::spawn(fetch(QPointer<SubjectChoicePage>(this)), QStringLiteral("Subject choice"));
}

QCoro::Task<> SubjectChoicePage::_fetchUserSpecialtyAndSetup()
{
    co_await fetch(QPointer<SubjectChoicePage>(this));
}

QCoro::Task<> SubjectChoicePage::fetch(QPointer<SubjectChoicePage> self)
{
    try {
        const QString uid = session().uid();
        if (uid.isEmpty())
            throw cloud::Error(QStringLiteral("auth/no-current-user"), QStringLiteral("No user is currently signed in."));
        self->m_uid = uid;
        // Closing the page during this read nulls self, so nothing of the page may be touched
        // afterwards until self has been tested.
        const cloud::DocumentSnapshot snap = co_await DuelStore().readUser(uid);
        if (!self)
            co_return;
        const cloud::Value* stream = snap.field(QStringLiteral("studentspeciality"));
        if (!snap.exists() || !stream)
            co_return; // no stream known: the spinner stays
        // The French variant uses the fixed code ALL whatever the stream says, yet it still needs
        // the field to be present, since the check above returns without it.
        self->m_code = self->m_variant.french ? QStringLiteral("ALL") : duel::streamCode(stream->toString());
        self->_setupMaterialsAndChapters();
    } catch (const std::exception&) {
        // The failure is logged even if the page has gone; only the message on screen needs self.
        // The label must be made current explicitly, because a stacked layout goes on showing the
        // spinner when a widget is added.
        velnor::logLine(QStringLiteral("Reading the stream failed: ") + velnor::currentExceptionText());
        if (self) {
            auto* failed = new QLabel(self->m_variant.readFailed);
            failed->setObjectName(QStringLiteral("subjectChoiceFailed"));
            failed->setAlignment(Qt::AlignCenter);
            failed->setTextFormat(Qt::PlainText);
            self->m_stack->addWidget(failed);
            self->m_stack->setCurrentWidget(failed);
        }
    }
}

// Turns m_code into the offered lists and a set of marks that are all unticked, so m_code must be
// set first. Order comes from the string lists; the hashes serve only for lookup by name and have
// no dependable order.
void SubjectChoicePage::_setupMaterialsAndChapters()
{
    m_subjects = duel::offeredSubjects(*m_variant.tables, m_code);
    m_chapters.clear();
    m_subjectMarks.clear();
    m_chapterMarks.clear();
    for (const QString& s : m_subjects) {
        m_chapters.insert(s, duel::offeredChapters(*m_variant.tables, s, m_code));
        m_subjectMarks.insert(s, false);
        QHash<QString, bool> marks;
        for (const QString& c : m_chapters.value(s))
            marks.insert(c, false);
        m_chapterMarks.insert(s, marks);
    }
    buildList();
}

// Creates the widgets and registers each tick box under its subject and chapter. refreshBoxes
// dereferences these entries without a null test, so an offered subject or chapter without a
// registered box would crash the call at the end.
void SubjectChoicePage::buildList()
{
    // Qt mirrors a plain AlignRight in a right-to-left widget, which would put the text on the
    // left; AlignAbsolute keeps it on the physical right.
    const Qt::Alignment side = m_variant.rightToLeft ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeft;
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("subjectChoiceList"));
    auto* outer = new QVBoxLayout(m_list);
    auto* scroll = toolkit::makePlainScrollArea();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setAlignment(Qt::AlignTop);

    auto* explain = new QLabel(m_variant.explainFirst + QLatin1Char('\n') + m_variant.explainSecond);
    explain->setObjectName(QStringLiteral("subjectChoiceExplain"));
    explain->setWordWrap(true);
    explain->setAlignment(side | Qt::AlignVCenter);
    QFont bold = explain->font();
    bold.setBold(true);
    explain->setFont(bold);
    column->addWidget(explain);

    auto card = [] {
        auto* f = new QFrame;
        f->setObjectName(QStringLiteral("duelCard"));
        // The object name in the selector keeps the background and rounding on the card itself,
        // away from any frames nested in it.
        f->setStyleSheet(QStringLiteral("QFrame#duelCard { background: %1; border-radius: 8px; }")
                             .arg(toolkit::theme().surface.name()));
        return f;
    };
    auto* allCard = card();
    auto* allLayout = new QVBoxLayout(allCard);
    m_selectAll = new QCheckBox(m_variant.selectAllSubjects);
    m_selectAll->setObjectName(QStringLiteral("selectAllSubjects"));
    allLayout->addWidget(m_selectAll);
    // The tick boxes are connected through clicked, which setChecked does not emit. refreshBoxes
    // can therefore set them without setting off these handlers again.
    connect(m_selectAll, &QCheckBox::clicked, this, [this](bool on) {
        for (const QString& s : m_subjects)
            setSubject(s, on);
        refreshBoxes();
    });
    column->addWidget(allCard);

    for (const QString& subject : m_subjects) {
        auto* c = card();
        auto* cl = new QVBoxLayout(c);
        auto* header = new QHBoxLayout;
        auto* box = new QCheckBox(subject);
        box->setObjectName(QStringLiteral("subject:") + subject);
        auto* expand = new QToolButton;
        expand->setObjectName(QStringLiteral("expand:") + subject);
        expand->setArrowType(Qt::DownArrow);
        expand->setAutoRaise(true);
        header->addWidget(box, 1);
        header->addWidget(expand);
        cl->addLayout(header);
        auto* inner = new QWidget;
        inner->setObjectName(QStringLiteral("chapters:") + subject);
        auto* il = new QVBoxLayout(inner);
        il->setContentsMargins(24, 0, 24, 0);
        auto* all = new QCheckBox(m_variant.selectAllChapters);
        all->setObjectName(QStringLiteral("allChapters:") + subject);
        il->addWidget(all);
        m_allChapterBoxes.insert(subject, all);
        for (const QString& chapter : m_chapters.value(subject)) {
            auto* cb = new QCheckBox(chapter);
            cb->setObjectName(QStringLiteral("chapter:") + subject + QLatin1Char('/') + chapter);
            il->addWidget(cb);
            m_chapterBoxes[subject].insert(chapter, cb);
            // A chapter's mark changes only while its subject is ticked. refreshBoxes also
            // disables the box in that state, so this test repeats the rule on the side of the
            // data.
            connect(cb, &QCheckBox::clicked, this, [this, subject, chapter](bool on) {
                if (!m_subjectMarks.value(subject))
                    return;
                m_chapterMarks[subject][chapter] = on;
                refreshBoxes();
            });
        }
        inner->setVisible(false); // closed at first
        cl->addWidget(inner);
        m_subjectBoxes.insert(subject, box);
        // The arrow is chosen after the visibility has been switched, so it shows the new state:
        // up while the chapters are open, down while they are closed.
        connect(expand, &QToolButton::clicked, inner, [inner, expand] {
            inner->setVisible(!inner->isVisible());
            expand->setArrowType(inner->isVisible() ? Qt::UpArrow : Qt::DownArrow);
        });
        connect(box, &QCheckBox::clicked, this, [this, subject](bool on) {
            setSubject(subject, on);
            refreshBoxes();
        });
        connect(all, &QCheckBox::clicked, this, [this, subject](bool on) {
            if (!m_subjectMarks.value(subject))
                return;
            for (auto it = m_chapterMarks[subject].begin(); it != m_chapterMarks[subject].end(); ++it)
                it.value() = on;
            refreshBoxes();
        });
        column->addWidget(c);
    }
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto* ok = new QPushButton(m_variant.ok);
    ok->setObjectName(QStringLiteral("subjectChoiceOk"));
    ok->setMinimumHeight(44);
    ok->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                     " font-weight: bold; }")
                          .arg(toolkit::theme().primary.name()));
    connect(ok, &QPushButton::clicked, this, &SubjectChoicePage::onOk);
    m_ok = ok;
    outer->addWidget(ok);

    m_stack->addWidget(m_list);
    m_stack->setCurrentWidget(m_list);
    refreshBoxes();
}

// Overwrites the marks of all the subject's chapters, so single choices are lost: with one of
// three chapters unticked, unticking and re-ticking the subject marks all three. Only marks change
// here; the callers run refreshBoxes afterwards.
void SubjectChoicePage::setSubject(const QString& subject, bool on)
{
    m_subjectMarks[subject] = on;
    for (auto it = m_chapterMarks[subject].begin(); it != m_chapterMarks[subject].end(); ++it)
        it.value() = on;
}

// The select-all states are worked out anew from the marks and stored nowhere else. With chapters
// A and B ticked, unticking B clears the subject's select-all-chapters box but leaves the subject
// ticked, and the page-wide box does not change because it looks at subject marks only.
void SubjectChoicePage::refreshBoxes()
{
    bool allSubjects = true;
    for (const QString& s : m_subjects)
        allSubjects = allSubjects && m_subjectMarks.value(s);
    m_selectAll->setChecked(allSubjects);
    for (const QString& s : m_subjects) {
        const bool on = m_subjectMarks.value(s);
        m_subjectBoxes.value(s)->setChecked(on);
        bool allChapters = true;
        for (const QString& c : m_chapters.value(s)) {
            const bool mark = m_chapterMarks.value(s).value(c);
            allChapters = allChapters && mark;
            QCheckBox* box = m_chapterBoxes.value(s).value(c);
            box->setChecked(mark);
            box->setEnabled(on); // chapters react only while their subject is ticked
        }
        m_allChapterBoxes.value(s)->setChecked(allChapters);
        m_allChapterBoxes.value(s)->setEnabled(on);
    }
}

// The lookup gives a null pointer for a subject that is not offered, or before the list has been
// built; the two accessors below behave likewise.
QCheckBox* SubjectChoicePage::subjectBox(const QString& subject) const
{
    return m_subjectBoxes.value(subject);
}

QCheckBox* SubjectChoicePage::allChaptersBox(const QString& subject) const
{
    return m_allChapterBoxes.value(subject);
}

QCheckBox* SubjectChoicePage::chapterBox(const QString& subject, const QString& chapter) const
{
    return m_chapterBoxes.value(subject).value(chapter);
}

// Walks the lists, not the hashes, to keep the order. A ticked subject whose chapters are all
// unticked is left out, so the result can be empty although a subject box is ticked; onOk then
// asks for a choice.
Selections SubjectChoicePage::selections() const
{
    Selections out;
    for (const QString& s : m_subjects) {
        if (!m_subjectMarks.value(s))
            continue;
        QStringList ticked;
        for (const QString& c : m_chapters.value(s))
            if (m_chapterMarks.value(s).value(c))
                ticked.append(c);
        if (!ticked.isEmpty())
            out.append({s, ticked});
    }
    return out;
}

void SubjectChoicePage::onOk()
{
    if (m_saving)
        return; // one save, one waiting screen per press
    if (selections().isEmpty()) {
        toolkit::showSnackBar(this, m_variant.pickAtLeastOne);
        return;
    }
    // Raised before the spawn, because the coroutine starts running within that call and a second
    // press must already find the flag set.
    m_saving = true;
    velnor::spawn(saveAndSearch(QPointer<SubjectChoicePage>(this)), QStringLiteral("Saving the subject choice"));
}

QCoro::Task<> SubjectChoicePage::saveAndSearch(QPointer<SubjectChoicePage> self)
{
    // The user id and the choice are copied before the first suspension, so the save works on what
    // was ticked at the press and does not need the page to survive.
    const QString uid = self->m_uid;
    const Selections chosen = self->selections();
    try {
        co_await DuelStore().saveSelections(uid, chosen);
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Saving the subject choice failed: ") + velnor::currentExceptionText());
        if (self) {
            self->m_saving = false;
            toolkit::showSnackBar(self, self->m_variant.saveFailed);
        }
        co_return;
    }
    if (!self)
        co_return;
    // Creating the waiting screen already starts its search, so this must come after the save has
    // succeeded. The casts give both branches one common pointer type.
    QWidget* waiting = self->m_variant.french ? static_cast<QWidget*>(new WaitingScreenfr(uid))
                                              : static_cast<QWidget*>(new WaitingScreen(uid));
    toolkit::Navigator* nav = toolkit::Navigator::of(self);
    // Without a navigator nothing takes over the new widget, so it is deleted here, and the flag
    // is lowered so that OK works again.
    if (!nav) {
        delete waiting;
        self->m_saving = false;
        co_return;
    }
    // Coming back to this page (the waiting screen closed) allows a new search.
    QPointer<SubjectChoicePage> guard = self;
    // Using the page as context object drops the connection when the page is destroyed first.
    // Until the waiting screen is destroyed, m_saving stays true and onOk ignores presses.
    QObject::connect(waiting, &QObject::destroyed, self, [guard] {
        if (guard)
            guard->m_saving = false;
    });
    nav->push(waiting);
}

} // namespace duel
