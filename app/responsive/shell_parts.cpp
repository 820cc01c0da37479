/*
 * Supplies the role tests and small widgets that shells are put together from. An icon button
 * carries its icon's number in the "materialIcon" property, so followTheme() and
 * MobileScreenLayout::paintTabs() can draw the same icon again in another colour. Widgets are
 * created under the parent passed in, which then owns them, and most get an object name by which
 * they can be found or styled.
 */
#include "responsive/shell_parts.h"

#include "widgets/app_logo.h"

#include "toolkit/fonts.h"
#include "toolkit/theme.h"

#include "toolkit/progress_indicator.h"
#include "toolkit/text_label.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace shell_parts {

// The match is exact. A category in neither this test nor isStudentRole(), an empty one included,
// makes the narrow DZ shell show a message instead of pages.
bool isTeacherRole(const QString& category)
{
    return category == QStringLiteral("استاذ") || category == QStringLiteral("مؤسسة");
}

// These three categories share one page list in the narrow shell.
bool isStudentRole(const QString& category)
{
    return category == QStringLiteral("طالب بكالوريا") || category == QStringLiteral("مساعد لطلاب البكالوريا")
        || category == QStringLiteral("ولي أمر");
}

QWidget* progressPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("shellProgress"));
    auto* layout = new QVBoxLayout(page);
    // With stretch 0 and centre alignment the indicator keeps its own size in the middle of the
    // page.
    layout->addWidget(new toolkit::CircularProgressIndicator(page), 0, Qt::AlignCenter);
    return page;
}

QWidget* centredText(const QString& text, QWidget* parent)
{
    auto* label = toolkit::textLabel(text, parent);
    label->setObjectName(QStringLiteral("shellMessage"));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QString iconName(MaterialIcon icon)
{
    // iconButton() uses these texts as object names, so PlayArrow gives a button named
    // "play_arrow". Changing one breaks any lookup or style rule that uses the name. A new
    // enumerator needs a case here, or its button gets an empty name.
    switch (icon) {
    case MaterialIcon::Home: return QStringLiteral("home");
    case MaterialIcon::School: return QStringLiteral("school");
    case MaterialIcon::Campaign: return QStringLiteral("campaign");
    case MaterialIcon::Person: return QStringLiteral("person");
    case MaterialIcon::PlayArrow: return QStringLiteral("play_arrow");
    case MaterialIcon::QuestionMark: return QStringLiteral("question_mark");
    case MaterialIcon::Book: return QStringLiteral("book");
    case MaterialIcon::Group: return QStringLiteral("group");
    case MaterialIcon::Notifications: return QStringLiteral("notifications");
    case MaterialIcon::Rooms: return QStringLiteral("rooms");
    case MaterialIcon::Settings: return QStringLiteral("settings");
    case MaterialIcon::Menu: return QStringLiteral("menu");
    case MaterialIcon::Comment: return QStringLiteral("comment");
    case MaterialIcon::Check: return QStringLiteral("check");
    }
    return QString();
}

QToolButton* iconButton(MaterialIcon icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(iconName(icon));
    button->setProperty("materialIcon", int(icon));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(28, 28));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 6px; }"));
    // The icon is drawn at 28, the same as the icon size set above; the code that repaints it uses
    // 28 too, so a repaint does not change its size.
    button->setIcon(materialIcon(icon, toolkit::theme().onSecondary, 28));
    return button;
}

// Repaints on theme changes only, not at the call. It always uses onSecondary, so a tab from the
// narrow shell's bar would lose its highlight colours. With the button as context, the connection
// ends when the button is destroyed.
void followTheme(QToolButton* button)
{
    QObject::connect(&toolkit::ThemeManager::instance(), &toolkit::ThemeManager::changed, button, [button] {
        const auto icon = MaterialIcon(button->property("materialIcon").toInt());
        button->setIcon(materialIcon(icon, toolkit::theme().onSecondary, 28));
    });
}

QWidget* barLogo(int height, QWidget* parent)
{
    auto* logo = new AppLogo(height, parent, AppLogo::Variant::FollowTheme);
    logo->setObjectName(QStringLiteral("logo"));
    return logo;
}

QWidget* logo(int height, QWidget* parent)
{
    // The variant is fixed because drawerHeader() puts this logo on a background that does not
    // change with the theme.
    auto* logo = new AppLogo(height, parent, AppLogo::Variant::OnDark);
    logo->setObjectName(QStringLiteral("logo"));
    return logo;
}

QWidget* drawerHeader(QWidget* parent)
{
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("drawerHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the background to the header itself; a rule without it would also
    // reach the logo inside.
    header->setStyleSheet(QStringLiteral("QWidget#drawerHeader { background: #101010; }"));
    header->setFixedHeight(160);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->addWidget(logo(56, header), 0, Qt::AlignCenter);
    return header;
}

QPushButton* drawerEntry(const QString& title, QWidget* parent)
{
    const toolkit::Theme& t = toolkit::theme();
    auto* button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // The theme's colours are written into the style sheet as text, so an entry keeps them until
    // it is built again.
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 14px 16px; border: none;"
                                         " color: %1; } QPushButton:hover { background: %2; }")
                              .arg(t.bodyLarge.name(), t.secondaryContainer.name()));
    return button;
}

} // namespace shell_parts
