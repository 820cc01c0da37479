/*
 * Builds the form for a new study room and hands its contents to StudyRoomService. The constructor
 * derives language, layout direction, size and the speciality boxes from the country code, and
 * toggling the boxes keeps m_selected current, so nothing is collected from them at the end.
 * createRoom reads the two text controllers and m_selected, awaits the write and closes the form
 * on success.
 */
#include "screens/rooms/create_room_screen.h"

#include "common/log.h"
#include "common/spawn.h"
#include "screens/rooms/room_widgets.h"
#include "services/study_room_service.h"
#include "toolkit/navigator.h"
#include "toolkit/text_input.h"
#include "utils/session.h"
#include "widgets/text_field_input.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QVBoxLayout>

// The strings are box labels, lookup keys for specialityBox and the values passed to the service,
// so editing one changes what new rooms are created with. The list is built once, and the returned
// reference stays valid between calls.
const QStringList& roomSpecialities()
{
    static const QStringList list = {"تقني رياضي هندسة ميكانيكية", "تقني رياضي تخصص هندسة كهربائية",
                                     "تقني رياضي تخصص هندسة طرائق", "تقني رياضي هندسة مدنية",
                                     "رياضيات", "علوم تجريبية", "تسيير و اقتصاد", "اداب و فلسفة", "لغات اجنبية"};
    return list;
}

QString convertListToCommaSeparatedString(const QStringList& list) { return list.join(QStringLiteral(", ")); }

// "FR" gives French text, left to right, without specialities; "DZ" gives Arabic text, right to
// left, with them; other codes give the Arabic form without them, leaving m_allBox null and
// m_selected empty.
CreateRoomScreen::CreateRoomScreen(QString countryCode, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_countryCode(std::move(countryCode))
    , m_title(new toolkit::TextEditingController(this))
    , m_description(new toolkit::TextEditingController(this))
{
    setObjectName(QStringLiteral("CreateRoomScreen"));
    const bool fr = m_countryCode == QLatin1String("FR");
    const bool dz = m_countryCode == QLatin1String("DZ");
    setTitle(fr ? QStringLiteral("Créer une salle d'étude") : QStringLiteral("انشاء غرفة دراسية"));
    setRightToLeft(!fr);
    appBar()->setAutomaticBackButton(false);
    setMinimumSize(480, dz ? 560 : 320);
    setMaximumSize(560, dz ? 680 : 360);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    QWidget* titleField;
    QWidget* descriptionField;
    if (fr) {
        titleField = new TextFieldInputEN(m_title, false, QStringLiteral("Titre de salle"), toolkit::TextInputType::Text);
        descriptionField = new TextFieldInputEN(m_description, false, QStringLiteral("Description"),
                                                toolkit::TextInputType::Text);
    } else {
        titleField = new TextFieldInput(m_title, false, QStringLiteral("عنوان الغرفة"), toolkit::TextInputType::Text);
        descriptionField = new TextFieldInput(m_description, false, QStringLiteral("وصف الغرفة"),
                                              toolkit::TextInputType::Text);
    }
    titleField->setObjectName(QStringLiteral("titleField"));
    descriptionField->setObjectName(QStringLiteral("descriptionField"));
    column->addWidget(titleField);
    column->addWidget(descriptionField);
    if (dz) {
        m_allBox = new QCheckBox(QStringLiteral("جميع التخصصات"), content);
        m_allBox->setObjectName(QStringLiteral("allSpecialities"));
        // Checked before setAll is connected, so setAll does not run here; that is why m_selected
        // is filled by hand below.
        m_allBox->setChecked(true);
        column->addWidget(m_allBox);
        for (const QString& speciality : roomSpecialities()) {
            auto* box = new QCheckBox(speciality, content);
            box->setObjectName(QStringLiteral("speciality"));
            box->hide();
            column->addWidget(box);
            m_boxes.append(box);
            connect(box, &QCheckBox::toggled, this, [this, speciality](bool on) {
                if (m_all)
                    return;
                // Removing first keeps a speciality from being listed twice. The list follows the
                // order of ticking: tick A and B, then untick and retick A, and it holds B, A.
                m_selected.removeAll(speciality);
                if (on)
                    m_selected.append(speciality);
            });
        }
        connect(m_allBox, &QCheckBox::toggled, this, &CreateRoomScreen::setAll);
        m_selected = roomSpecialities();
    }
    m_create = new QPushButton(fr ? QStringLiteral("Créer") : QStringLiteral("انشاء"), content);
    m_create->setObjectName(QStringLiteral("createButton"));
    column->addWidget(m_create);
    column->addStretch(1);
    scroll->setWidget(content);
    setBody(scroll);
    connect(m_create, &QPushButton::clicked, this, [this] { velnor::spawn(createRoom()); });
}

QCheckBox* CreateRoomScreen::specialityBox(const QString& speciality) const
{
    for (QCheckBox* box : m_boxes)
        if (box->text() == speciality)
            return box;
    return nullptr;
}

// Switching either way starts afresh: single ticks are cleared, and m_selected becomes all nine or
// none. Blocked signals keep the boxes' own handler out of this, since the list is replaced as a
// whole at the end.
void CreateRoomScreen::setAll(bool all)
{
    m_all = all;
    for (QCheckBox* box : m_boxes) {
        QSignalBlocker block(box);
        box->setChecked(false);
        box->setVisible(!all);
    }
    m_selected = all ? roomSpecialities() : QStringList();
}

QCoro::Task<> CreateRoomScreen::createRoom()
{
    // The form can be closed while the write is awaited, so members are touched afterwards only if
    // this pointer is still set.
    QPointer<CreateRoomScreen> self(this);
    QPointer<QWidget> page(this);
    const QString title = m_title->text().trimmed();
    const QString description = m_description->text().trimmed();
    if (title.isEmpty() || description.isEmpty()) {
        roomSnack(page, QStringLiteral("All fields must be filled!"));
        co_return;
    }
    if (!m_create->isEnabled())
        co_return; // a room is being written already
    // Turned on again only after a failure; after a success it stays off, so the same form cannot
    // create a second room.
    m_create->setEnabled(false);
    static const QStringList colours = {"0088cc", "4CAF50", "9C27B0", "FF5722", "F44336", "029E11"};
    // The upper bound is exclusive: six colours give an index from 0 to 5.
    const QString colour = colours[QRandomGenerator::global()->bounded(int(colours.size()))];
    try {
        const StudyRoomService service(session().uid(), m_countryCode);
        co_await service.createRoom(title, description, m_selected, colour);
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error creating room: ") + velnor::currentExceptionText());
        if (self)
            m_create->setEnabled(true);
        roomSnack(page, QStringLiteral("Failed to create room"));
        co_return;
    }
    roomSnack(page, QStringLiteral("Room created successfully"));
    if (!self)
        co_return;
    // Popping removes whatever page is on top, so it is done only while that is this form.
    if (auto* nav = toolkit::Navigator::of(this); nav && nav->top() == this)
        nav->pop();
}

void showCreateRoomDialog(QWidget* context, const QString& countryCode)
{
    if (auto* nav = toolkit::Navigator::of(context))
        nav->pushOverlay(new CreateRoomScreen(countryCode), true);
}
