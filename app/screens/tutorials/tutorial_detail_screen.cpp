/*
 * Fills an editable form from a course's stored map and writes the edits back through
 * TutorialService. The stored map stays the baseline: each edit is compared with it, and the save
 * button is enabled while something differs. A save needs a valid price and the plan fees, which
 * are read when the page opens and again at save time if that read gave nothing. Changing the
 * cover runs on its own, with its own busy flag and its own write of `photoUrls`. Both coroutines
 * can outlive the page, so they hold a QPointer to it and check it before touching members after a
 * wait.
 */
#include "screens/tutorials/tutorial_detail_screen.h"

#include "cloud/core/text_format.h"
#include "cloud/core/worker.h"
#include "common/log.h"
#include "common/spawn.h"
#include "models/tutorial.h"
#include "resources/bunny_cdn_storage_service.h"
#include "resources/tutorial_service.h"
#include "screens/tutorials/crop_screen.h"
#include "screens/tutorials/glyph_icon.h"
#include "toolkit/image_picker.h"
#include "toolkit/navigator.h"
#include "toolkit/snack_bar.h"
#include "toolkit/theme.h"
#include "widgets/text_field_input.h"

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocument>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

constexpr ushort kCameraGlyph = 0xe412; // photo_camera
constexpr ushort kSaveGlyph = 0xe161;   // save
constexpr int kFormWidth = 720;         // the form's widest, centred in wide windows

// Passed to the CDN upload as the folder for new cover pictures.
const QString kCdnFolder = QStringLiteral("Tutorials");

// The on/off switch of the course's activity: a green track and knob when on,
// a grey track with a red knob when off.
class ActiveSwitch : public QAbstractButton {
public:
    explicit ActiveSwitch(QWidget* parent = nullptr) : QAbstractButton(parent)
    {
        // Being checkable is what makes a click or the space key flip the state and emit
        // `toggled`, which the editor listens to for its change check.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    QSize sizeHint() const override { return {52, 32}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // At the hinted size of 52 x 32 this leaves a track of 48 x 20, whose corner radius of
        // half its height gives fully round ends.
        const QRectF track = QRectF(rect()).adjusted(2, 6, -2, -6);
        const bool on = isChecked();
        p.setPen(Qt::NoPen);
        p.setBrush(on ? QColor(0xA5, 0xD6, 0xA7) : QColor(0xE0, 0xE0, 0xE0));
        p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        // The knob is taller than the track and leaves 4 pixels above and below: 32 - 8 = 24
        // across. At the right end it starts at 52 - 24 - 2 = 26, at the left end at 2.
        const double d = height() - 8.0;
        // The knob sits at the end the switch's direction calls "on".
        const bool atRight = on != (layoutDirection() == Qt::RightToLeft);
        // In a right-to-left layout the test above flips, so "on" puts the knob at the left and
        // "off" at the right.
        const QRectF knob(atRight ? width() - d - 2 : 2, 4, d, d);
        p.setBrush(on ? QColor(0x4C, 0xAF, 0x50) : QColor(0xF4, 0x43, 0x36));
        p.drawEllipse(knob);
        if (hasFocus()) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
        }
    }
};

// Returns a label without a parent; the layout it is added to gives it one. The same holds for the
// field and button helpers below.
QLabel* heading(const QString& text)
{
    auto* label = new QLabel(text);
    // Without this, QLabel guesses the format and would render text that looks like markup.
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(16);
    f.setBold(true);
    label->setFont(f);
    return label;
}

QPlainTextEdit* multiLineField(const QString& objectName, const QString& text, const QString& hint)
{
    auto* field = new QPlainTextEdit;
    field->setObjectName(objectName);
    field->setPlainText(text);
    field->setPlaceholderText(hint);
    // Tab moves on to the next field instead of typing a tab character, so the form can be walked
    // by keyboard.
    field->setTabChangesFocus(true);
    QFont f = field->font();
    f.setPixelSize(16);
    field->setFont(f);
    field->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid rgba(0, 0, 0, 118); border-radius: 12px;"
                                        " padding: 8px 10px; background: palette(base); }"));
    // Measured after the 16 pixel font is set, since the line spacing depends on it. The extra 28
    // pixels hold the 8 pixel padding and 1 pixel border at top and bottom, plus the document's
    // own margin. A line spacing of 20 gives 88.
    field->setFixedHeight(field->fontMetrics().lineSpacing() * 3 + 28); // three lines
    // Written from the right, like the rest of the form, whatever the first letter.
    QTextOption option = field->document()->defaultTextOption();
    option.setTextDirection(Qt::RightToLeft);
    // Qt mirrors AlignRight to the left in right-to-left text; AlignAbsolute keeps it meaning the
    // right edge.
    option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    field->document()->setDefaultTextOption(option);
    return field;
}

// Sets size and behaviour only. Icon and colours come from styleDetailButton, which has to be run
// again whenever the theme changes.
QPushButton* detailIconButton(const QString& objectName, const QString& text)
{
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setIconSize(QSize(22, 22));
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Writes a colour in style sheet form with its alpha as 0 to 255, so the half-transparent disabled
// colours survive; opaque white becomes "rgba(255, 255, 255, 255)".
QString rgba(const QColor& c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// A raised, rounded button in the theme's colours: `filled` ones in the accent colour.
void styleDetailButton(QPushButton* button, ushort glyph, const QString& fallback, bool filled)
{
    const toolkit::Theme& t = toolkit::theme();
    const QColor text = filled ? QColor(Qt::white) : t.primary;
    const QColor fill = filled ? t.primary : t.secondaryContainer;
    QColor disabled = t.bodyMedium;
    disabled.setAlpha(140);
    QColor disabledFill = t.surface;
    disabledFill.setAlpha(120);
    QIcon icon(glyphPixmap(glyph, text, 22, fallback));
    // A separate pixmap for the disabled state keeps the icon in the same colour as the disabled
    // text, instead of the greyed version Qt would derive from the normal one.
    icon.addPixmap(glyphPixmap(glyph, disabled, 22, fallback), QIcon::Disabled);
    button->setIcon(icon);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 22px;"
                       " padding: 8px 22px; font-size: 15px; font-weight: bold; }"
                       "QPushButton:hover { background: %3; }"
                       "QPushButton:disabled { background: %4; color: %5; }")
            .arg(rgba(fill), rgba(text), rgba(fill.darker(110)), rgba(disabledFill), rgba(disabled)));
}

} // namespace

// The order matters beyond the drop-down: the first label is also the plan assumed for a course
// whose `type` is missing or not text, both when the page opens and in the change check.
QStringList TutorialDetailScreen::planLabels()
{
    return {course_plan::label(CoursePlan::Normal), course_plan::label(CoursePlan::Priority),
            course_plan::label(CoursePlan::Excellence)};
}

// Used to fill the price field and again as the baseline in checkForChanges. Both must go through
// here, or an untouched price would count as an edit.
QString TutorialDetailScreen::priceText(const cloud::Value* price)
{
    if (!price || price->isNull())
        return {};
    if (price->isReal())
        return cloud::formatReal(price->asDouble());
    return price->toString();
}

// A missing key and a value that is not text both read as empty, so an empty field matches a
// course that never had that key.
QString TutorialDetailScreen::storedText(const QString& key) const
{
    const cloud::Value* v = m_tutorial.find(key);
    return (v && v->isText()) ? v->asText() : QString();
}

TutorialDetailScreen::TutorialDetailScreen(cloud::ValueMap tutorial, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_tutorial(std::move(tutorial))
{
    setObjectName(QStringLiteral("TutorialDetailScreen"));
    setRightToLeft(true);
    setTitle(QStringLiteral("تفاصيل الدرس"));
    // Kept apart from the form because it addresses the document in both writes; no field edits
    // it.
    m_tutorialId = storedText(QStringLiteral("tutorialID"));
    const cloud::Value* type = m_tutorial.find(QStringLiteral("type"));
    // A stored text is taken as it is, even if it is none of the three labels, so opening such a
    // course does not mark it as changed.
    m_plan = (type && type->isText()) ? type->asText() : planLabels().first();

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget;
    auto* centring = new QHBoxLayout(holder);
    centring->setContentsMargins(16, 16, 16, 24);
    auto* formBox = new QWidget;
    // The layout centres a widget that has reached its maximum width. In a holder 1000 wide, the
    // margins leave 968, the form takes 720 and 124 remain on each side.
    formBox->setMaximumWidth(kFormWidth);
    centring->addWidget(formBox);
    auto* form = new QVBoxLayout(formBox);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(8);
    auto gap = [form] { form->addSpacing(12); };

    form->addWidget(heading(QStringLiteral("عنوان الدرس")));
    m_titleController = new toolkit::TextEditingController(storedText(QStringLiteral("name")), this);
    m_title = new TextFieldInput(m_titleController, false, QStringLiteral("أدخل عنوان الدرس"),
                                 toolkit::TextInputType::Text);
    m_title->setObjectName(QStringLiteral("titleField"));
    form->addWidget(m_title);
    gap();

    m_coverButton = detailIconButton(QStringLiteral("coverButton"), QStringLiteral("تغيير صورة الغلاف"));
    form->addWidget(m_coverButton, 0, Qt::AlignLeading); // the right, in this right-to-left form
    gap();

    form->addWidget(heading(QStringLiteral("وصف الدرس")));
    m_description = multiLineField(QStringLiteral("descriptionField"), storedText(QStringLiteral("description")),
                                   QStringLiteral("أدخل وصف الدرس"));
    form->addWidget(m_description);
    gap();

    form->addWidget(heading(QStringLiteral("السعر")));
    m_priceController = new toolkit::TextEditingController(priceText(m_tutorial.find(QStringLiteral("price"))), this);
    m_price = new TextFieldInput(m_priceController, false, QStringLiteral("أدخل سعر الدرس"),
                                 toolkit::TextInputType::Number);
    m_price->setObjectName(QStringLiteral("priceField"));
    form->addWidget(m_price);
    gap();

    form->addWidget(heading(QStringLiteral("ملاحظات")));
    m_notes = multiLineField(QStringLiteral("notesField"), storedText(QStringLiteral("notes")),
                             QStringLiteral("أدخل أي ملاحظات إضافية"));
    form->addWidget(m_notes);
    gap();

    form->addWidget(heading(QStringLiteral("نوع الدرس")));
    // The drop-down reports its choice through this callback rather than a signal, so it needs no
    // connect line below.
    m_planField = new DropdownButtonInputAR(m_plan, planLabels(), [this](const QString& label) { choosePlan(label); },
                                            QStringLiteral("حدد نوع الدرس"));
    m_planField->setObjectName(QStringLiteral("planField"));
    form->addWidget(m_planField);
    gap();

    auto* activeRow = new QHBoxLayout;
    activeRow->addWidget(heading(QStringLiteral("حالة نشاط الدورة")));
    activeRow->addStretch(1);
    m_activeSwitch = new ActiveSwitch;
    m_activeSwitch->setObjectName(QStringLiteral("activeSwitch"));
    const cloud::Value* active = m_tutorial.find(QStringLiteral("active"));
    // A missing `active` shows as off; checkForChanges reads it the same way.
    m_activeSwitch->setChecked(active && active->toBool());
    activeRow->addWidget(m_activeSwitch);
    form->addLayout(activeRow);
    form->addSpacing(20);

    m_saveButton = detailIconButton(QStringLiteral("saveButton"), QStringLiteral("حفظ التغييرات"));
    m_saveButton->setMinimumHeight(48);
    form->addWidget(m_saveButton);
    form->addStretch(1);
    // The scroll area is given the holder after its layout is complete, as QScrollArea expects the
    // layout to be in place before setWidget.
    scroll->setWidget(holder);
    setBody(scroll);

    // Connected after the fields are filled, so the initial values do not trigger the check, and
    // after all widgets it reads have been created.
    connect(m_titleController, &toolkit::TextEditingController::textChanged, this, [this] { checkForChanges(); });
    connect(m_priceController, &toolkit::TextEditingController::textChanged, this, [this] { checkForChanges(); });
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] { checkForChanges(); });
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] { checkForChanges(); });
    connect(m_activeSwitch, &QAbstractButton::toggled, this, [this] { checkForChanges(); });
    connect(m_saveButton, &QPushButton::clicked, this,
            [this] { velnor::spawn(saveChanges(), QStringLiteral("Failed to save changes")); });
    connect(m_coverButton, &QPushButton::clicked, this,
            [this] { velnor::spawn(updateFirstPhoto(), QStringLiteral("Error")); });
    // Nothing has changed yet, so this starts the page with the save button disabled and the cover
    // button enabled.
    refreshButtons();
    applyTheme();
    // With `this` as the context object, the connection ends with the page although the theme
    // manager lives on.
    connect(&toolkit::ThemeManager::instance(), &toolkit::ThemeManager::changed, this, [this] { applyTheme(); });
    velnor::spawn(loadFees(), QStringLiteral("Error getting document"));
}

// Runs once from the constructor and again on each theme change, because the icons and style
// sheets have the colours baked in.
void TutorialDetailScreen::applyTheme()
{
    styleDetailButton(m_coverButton, kCameraGlyph, QStringLiteral("📷"), false);
    styleDetailButton(m_saveButton, kSaveGlyph, QStringLiteral("💾"), true);
}

// Reads the fees early so that a later save need not wait. An empty result is dropped quietly:
// `m_feesLoaded` stays false, and saveChanges reads them again and reports a failure there.
QCoro::Task<> TutorialDetailScreen::loadFees()
{
    QPointer<TutorialDetailScreen> self(this);
    auto reading = fetchTutorialFees();
    const std::optional<TutorialFees> fees = co_await std::move(reading);
    if (!self || !fees)
        co_return;
    m_fees = *fees;
    m_feesLoaded = true;
}

// The label is more than display text: a save stores it as `type` and looks up the fee by it.
void TutorialDetailScreen::choosePlan(const QString& label)
{
    m_plan = label;
    checkForChanges();
}

// Recomputes the answer from all six values instead of just raising a flag, so undoing an edit by
// hand disables saving again. The price is compared as text: for a stored real shown as "1500.0",
// typing "1500" counts as a change although the number is equal.
void TutorialDetailScreen::checkForChanges()
{
    const cloud::Value* active = m_tutorial.find(QStringLiteral("active"));
    const cloud::Value* type = m_tutorial.find(QStringLiteral("type"));
    const QString storedPlan = (type && type->isText()) ? type->asText() : planLabels().first();
    const bool same = m_title->text() == storedText(QStringLiteral("name"))
        && m_description->toPlainText() == storedText(QStringLiteral("description"))
        && m_price->text() == priceText(m_tutorial.find(QStringLiteral("price")))
        && m_notes->toPlainText() == storedText(QStringLiteral("notes"))
        && m_activeSwitch->isChecked() == (active && active->toBool()) && m_plan == storedPlan;
    m_changed = !same;
    refreshButtons();
}

// Has to be called after any change of `m_changed`, `m_saving` or `m_changingCover`, since the
// buttons do not follow these by themselves. Saving and changing the cover do not block each
// other.
void TutorialDetailScreen::refreshButtons()
{
    m_saveButton->setEnabled(m_changed && !m_saving);
    m_coverButton->setEnabled(!m_changingCover);
}

QCoro::Task<> TutorialDetailScreen::saveChanges()
{
    QPointer<TutorialDetailScreen> self(this);
    // The flag is raised before each wait below, so a second call made during a save returns here
    // without writing.
    if (m_saving)
        co_return;
    const QString fail = QStringLiteral("Failed to save changes: ");
    // The price is checked before anything is written: a negative, NaN or
    // infinite price would reach the course and, through a purchase, the
    // buyers' credit.
    const std::optional<double> price = parseTutorialPrice(m_price->text());
    if (!price) {
        toolkit::showSnackBar(this, fail + QStringLiteral("Invalid price: the price must be a number from 0 to 10000000 DZD"));
        co_return;
    }
    if (!m_feesLoaded) {
        // The shares are computed with the stored fees only: saving waits for
        // them, and a failed read leaves the course as it is.
        m_saving = true;
        refreshButtons();
        auto reading = fetchTutorialFees();
        const std::optional<TutorialFees> fees = co_await std::move(reading);
        // The page may have been closed during the read; touching `m_saving` before this check
        // would write to a destroyed object.
        if (!self)
            co_return;
        // Lowered before the result is examined, so a failed read leaves the button usable for
        // another try. On success it is raised again for the write, with no wait in between in
        // which a second save could start.
        m_saving = false;
        refreshButtons();
        if (!fees) {
            toolkit::showSnackBar(this,
                                  fail + QStringLiteral("the plan fees could not be read. Press save to try again."));
            co_return;
        }
        m_fees = *fees;
        m_feesLoaded = true;
    }
    // The fee belongs to the plan chosen now, not the stored one, so changing just the plan still
    // writes new shares.
    const double fee = m_fees.forPlan(m_plan);
    cloud::ValueMap written;
    written.insert(QStringLiteral("name"), m_title->text());
    written.insert(QStringLiteral("description"), m_description->toPlainText());
    written.insert(QStringLiteral("price"), *price);
    written.insert(QStringLiteral("type"), m_plan);
    // The fee is stored with the price and both shares in a single update, so the four values in
    // the document come from the same calculation.
    written.insert(QStringLiteral("pourecentage"), fee);
    written.insert(QStringLiteral("platformShare"), course_plan::platformShare(*price, fee));
    written.insert(QStringLiteral("teacherShare"), course_plan::teacherShare(*price, fee));
    written.insert(QStringLiteral("notes"), m_notes->toPlainText());
    written.insert(QStringLiteral("active"), m_activeSwitch->isChecked());

    m_saving = true;
    refreshButtons();
    QString failure;
    try {
        auto writing = TutorialService().updateCourse(m_tutorialId, written);
        co_await std::move(writing);
    } catch (const std::exception&) {
        // The handler just keeps the text; success and failure then share the code below that
        // checks the page and lowers the busy flag.
        failure = velnor::currentExceptionText();
    }
    if (!self)
        co_return;
    m_saving = false;
    refreshButtons();
    if (!failure.isEmpty()) {
        velnor::logLine(fail + failure);
        toolkit::showSnackBar(this, fail + failure);
        co_return;
    }
    // The result holds the nine keys written above, without `photoUrls` or `tutorialID`, so the
    // opener has to merge it into its copy rather than replace that copy. Nothing touches the page
    // after the pop.
    if (toolkit::Navigator* nav = toolkit::Navigator::of(this))
        nav->pop(QVariant::fromValue(written));
}

// Picks a file, reads it, has it cropped, uploads the cut and then updates the course. Each
// outcome leaves its text in `message`, shown once at the end; an empty message means there is
// nothing to tell.
QCoro::Task<> TutorialDetailScreen::updateFirstPhoto()
{
    QPointer<TutorialDetailScreen> self(this);
    if (m_changingCover)
        co_return;
    m_changingCover = true;
    refreshButtons();
    // Copied to a local because the write after the upload may run when the page and its members
    // are gone.
    const QString id = m_tutorialId;
    QString message;
    try {
        auto picking = toolkit::imagePicker().pickImageFile(window());
        const std::optional<QString> path = co_await std::move(picking);
        if (!self)
            co_return;
        if (!path) {
            message = QStringLiteral("No image selected");
        } else {
            const QString file = *path;
            // The file is read through the worker helper because a large picture would hold up the
            // interface. The lambda captures the path by value and uses no member of the page.
            auto reading = cloud::onWorker([file] {
                QFile in(file);
                if (!in.open(QIODevice::ReadOnly))
                    throw std::runtime_error(QStringLiteral("Cannot read %1: %2").arg(file, in.errorString()).toStdString());
                return in.readAll();
            });
            const QByteArray bytes = co_await reading;
            if (!self)
                co_return;
            toolkit::Navigator* nav = toolkit::Navigator::of(this);
            // Thrown rather than returned, so the handler below reports it and the code after it
            // lowers the busy flag.
            if (!nav)
                throw std::runtime_error("the editor is not on a page stack");
            auto cropping = nav->pushForResult(new CropScreen(bytes));
            const QVariant cropped = co_await std::move(cropping);
            if (!self)
                co_return;
            // A crop page left without a result gives an empty array here. Nothing is uploaded,
            // and no message appears.
            const QByteArray cut = cropped.toByteArray();
            if (!cut.isEmpty()) {
                // Taken before the upload, while the page is known to exist. From the upload on,
                // the steps work with locals, and the page is touched only behind a check of
                // `self`.
                cloud::ValueList addresses = m_tutorial.value(QStringLiteral("photoUrls")).toList();
                auto uploading = uploadCompressedImageToCdn(cut, kCdnFolder);
                const QString address = co_await std::move(uploading);
                if (address.isEmpty()) {
                    message = QStringLiteral("Failed to upload photo");
                } else {
                    // The first address alone is replaced and the rest keep their places: [a, b,
                    // c] becomes [new, b, c], and an empty list becomes [new].
                    if (addresses.isEmpty())
                        addresses.append(address);
                    else
                        addresses[0] = address;
                    cloud::ValueMap change;
                    change.insert(QStringLiteral("photoUrls"), addresses);
                    // Written even when the editor has been left meanwhile: the
                    // picture is uploaded, and the teacher asked for it.
                    auto writing = TutorialService().updateCourse(id, change);
                    co_await std::move(writing);
                    // Updated after the write has succeeded, so the held map does not show a cover
                    // the course lacks, and a further change starts from the new list.
                    if (self)
                        self->m_tutorial.insert(QStringLiteral("photoUrls"), addresses);
                    message = QStringLiteral("Photo updated successfully!");
                }
            }
        }
    } catch (const std::exception&) {
        message = QStringLiteral("Error: ") + velnor::currentExceptionText();
        velnor::logLine(message);
    }
    // Reached on success, failure and cancelling alike; the flag must be lowered here, or the
    // cover button would stay disabled for as long as the page is open.
    if (!self)
        co_return;
    m_changingCover = false;
    refreshButtons();
    if (!message.isEmpty())
        toolkit::showSnackBar(this, message);
}
