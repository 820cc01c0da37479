/*
 * Lets the user type a grade per subject and keeps the weighted average up to date. The
 * constructor looks up the subjects of the stream and builds a card for each. Hashes keyed by
 * subject name tie together a card's field, message, checkbox and inclusion flag, so a name may
 * occur only once in a stream. Typing and ticking both end in redraw, which computes the average
 * again from the fields.
 */
#include "screens/tools/grade_calculation_screen.h"

#include "screens/tools/grade_rules.h"
#include "toolkit/plain_scroll_area.h"
#include "toolkit/theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

// m_subjects is looked up with m_stream because the parameter has been moved from by then; this
// relies on m_stream being declared before m_subjects.
GradeCalculationScreen::GradeCalculationScreen(QString stream, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_stream(std::move(stream))
    , m_subjects(studytools::coefficientsOf(m_stream))
{
    setObjectName(QStringLiteral("GradeCalculationScreen"));
    setRightToLeft(true);
    setTitle(QStringLiteral("حساب المعدل"));
    const toolkit::Theme& t = toolkit::theme();

    auto* body = new QWidget;
    auto* outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    for (const auto& subject : m_subjects) {
        // Set before the card is built, because buildSubjectCard reads the flag for the checkbox
        // and the colours. Optional subjects start excluded.
        m_includeMaterial.insert(subject.name, !studytools::isOptionalSubject(subject.name));
        column->addWidget(buildSubjectCard(subject));
    }
    column->addStretch();
    auto* scroll = toolkit::makePlainScrollArea();
    scroll->setWidget(list);
    // Only the subject list scrolls; the average box is added below it and stays in view.
    outer->addWidget(scroll, 1);

    auto* resultBox = new QFrame;
    resultBox->setObjectName(QStringLiteral("averageBox"));
    // QLabel is itself a QFrame, so the object name in the selector keeps the box's background and
    // corners off the label inside.
    resultBox->setStyleSheet(QStringLiteral("QFrame#averageBox { background: %1; border-radius: 14px; }"
                                            "QLabel { color: white; background: transparent; }")
                                 .arg(t.primary.name()));
    auto* resultLayout = new QVBoxLayout(resultBox);
    resultLayout->setContentsMargins(16, 14, 16, 14);
    m_average = new QLabel(resultBox);
    m_average->setObjectName(QStringLiteral("averageText"));
    m_average->setAlignment(Qt::AlignCenter);
    QFont big = m_average->font();
    big.setPixelSize(26);
    big.setBold(true);
    m_average->setFont(big);
    resultLayout->addWidget(m_average);
    auto* resultRow = new QHBoxLayout;
    resultRow->setContentsMargins(16, 8, 16, 16);
    resultRow->addWidget(resultBox);
    outer->addLayout(resultRow);

    setBody(body);
    // Must come last: it needs m_average and the grade fields.
    redraw();
}

// Enters the card and its widgets in the hashes under the subject's name. The card is returned
// without a parent, and the layout it is added to takes it over.
QFrame* GradeCalculationScreen::buildSubjectCard(const studytools::SubjectCoefficient& subject)
{
    const QString name = subject.name;
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("subjectCard"));
    card->setMinimumHeight(56);
    m_cards.insert(name, card);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(10);

    if (studytools::isOptionalSubject(name)) {
        auto* box = new QCheckBox(card);
        box->setObjectName(QStringLiteral("includeBox"));
        box->setChecked(m_includeMaterial.value(name));
        // Connected after setChecked, so setting the first state cannot reach setIncluded, whose
        // redraw needs the m_average label that is not created yet.
        connect(box, &QCheckBox::toggled, this, [this, name](bool on) { setIncluded(name, on); });
        m_includeBoxes.insert(name, box);
        row->addWidget(box);
    } else {
        // A gap as wide as a checkbox stands in for it, bringing the names close to one column.
        // The temporary checkbox serves only to give its width.
        row->addSpacing(QCheckBox().sizeHint().width());
    }

    auto* label = new QLabel(name, card);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);   // the right side in Arabic
    QFont f = label->font();
    f.setPixelSize(16);
    label->setFont(f);
    row->addWidget(label, 1);

    auto* field = new QLineEdit(QStringLiteral("0"), card);
    field->setObjectName(QStringLiteral("gradeField"));
    field->setPlaceholderText(QStringLiteral("0"));
    field->setAlignment(Qt::AlignCenter);
    field->setFixedWidth(64);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_gradeControllers.insert(name, field);
    // The last text the rules let through, against which the next edit is judged.
    m_acceptedText.insert(name, field->text());
    // textEdited reports typing but not setText, so writing a corrected text back does not call
    // onGradeEdited again.
    connect(field, &QLineEdit::textEdited, this, [this, name](const QString& text) { onGradeEdited(name, text); });
    auto* fieldColumn = new QVBoxLayout;
    fieldColumn->setSpacing(2);
    fieldColumn->addWidget(field);
    auto* message = new QLabel(QStringLiteral("بين 0 و 20"), card);
    message->setObjectName(QStringLiteral("gradeMessage"));
    message->setAlignment(Qt::AlignCenter);
    QFont mf = message->font();
    mf.setPixelSize(11);
    message->setFont(mf);
    // Kept to the field's 64 pixels, so the column does not widen when the message appears.
    message->setFixedWidth(field->width());
    message->hide();
    m_gradeMessages.insert(name, message);
    fieldColumn->addWidget(message);
    row->addLayout(fieldColumn);

    // Needs the card in m_cards and the inclusion flag already stored.
    styleCard(name);
    return card;
}

void GradeCalculationScreen::onGradeEdited(const QString& subject, const QString& text)
{
    QLineEdit* field = m_gradeControllers.value(subject);
    // The filter sees the previous accepted text as well as the new one. If it answers "155" with
    // "15", then "15" is stored, written back and the message shown.
    const QString accepted = studytools::filterGradeEdit(m_acceptedText.value(subject), text);
    m_acceptedText.insert(subject, accepted);
    // setText moves the cursor to the end, so it is skipped when the text stands as typed.
    if (field->text() != accepted)
        field->setText(accepted);
    // A grade the rules changed or refused says why under its field.
    const bool changed = accepted != text;
    // The next edit that passes unchanged hides the message again.
    m_gradeMessages.value(subject)->setVisible(changed);
    field->setToolTip(changed ? QStringLiteral("العلامة عدد بين 0 و 20، برقم واحد بعد الفاصلة على الأكثر") : QString());
    redraw();
}

QString GradeCalculationScreen::gradeMessage(const QString& subject) const
{
    const QLabel* message = m_gradeMessages.value(subject);
    // isHidden looks at the label's own state; isVisible would also be false while the page itself
    // is not on screen. An unknown subject gives a null pointer and so an empty string.
    return message && !message->isHidden() ? message->text() : QString();
}

void GradeCalculationScreen::setIncluded(const QString& subject, bool included)
{
    // The grade stays in its field while the subject is excluded, so ticking it again needs no
    // retyping.
    m_includeMaterial.insert(subject, included);
    styleCard(subject);
    redraw();
}

double GradeCalculationScreen::calculateAverage() const
{
    // Excluded subjects' grades are collected too; the inclusion flags go along separately. The
    // fields agree with the accepted texts, since onGradeEdited writes a correction back before it
    // redraws.
    QHash<QString, QString> grades;
    for (auto it = m_gradeControllers.cbegin(); it != m_gradeControllers.cend(); ++it)
        grades.insert(it.key(), it.value()->text());
    return studytools::weightedAverage(m_subjects, grades, m_includeMaterial);
}

QString GradeCalculationScreen::averageText() const
{
    return m_average->text();
}

void GradeCalculationScreen::redraw()
{
    // Fixed notation with two decimals, so 12.5 reads 12.50.
    m_average->setText(QStringLiteral("المعدل: ") + QString::number(calculateAverage(), 'f', 2));
}

void GradeCalculationScreen::styleCard(const QString& subject)
{
    const toolkit::Theme& t = toolkit::theme();
    // For an excluded subject, a dark theme divides the surface's brightness by 1.6 and a light
    // one multiplies it by 1.1.
    const bool included = m_includeMaterial.value(subject);
    // An excluded subject's card is drawn in a lighter, washed-out shade.
    const QColor fill = included ? t.surface : (t.dark ? t.surface.darker(160) : t.surface.lighter(110));
    const QColor text = included ? t.bodyLarge : t.bodyMedium;
    // The selector with the name gradeMessage outranks the plain QLabel rule, so the message keeps
    // the error colour whether or not the subject is included.
    m_cards.value(subject)->setStyleSheet(
        QStringLiteral("QFrame#subjectCard { background: %1; border-radius: 12px; }"
                       "QLabel { color: %2; background: transparent; }"
                       "QLineEdit { background: %3; color: %2; border: 1px solid %4; border-radius: 6px; padding: 4px; }"
                       "QLabel#gradeMessage { color: %5; }")
            .arg(fill.name(), text.name(), t.background.name(), t.hint.name(), t.error.name()));
}
