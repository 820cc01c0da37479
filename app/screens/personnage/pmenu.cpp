/*
 * Builds a right-to-left page whose body is a menu of three entries, each joining an icon name and
 * a label to a function that creates the entry's page, so none of those pages is constructed here.
 */
#include "screens/personnage/pmenu.h"

#include "screens/personnage/personnage_test_screen.h"
#include "screens/personnage/plist.h"
#include "screens/personnage/revision_personnages.h"
#include "screens/revision/revision_menu.h"

// The revision list is moved on into the menu; this page keeps no copy.
Pmenu::Pmenu(QStringList revisionList, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_menu(new revision::RevisionMenu(
          std::move(revisionList),
          {
              {QStringLiteral("bubble"), QStringLiteral("قائمة الشخصيات"), [] { return new PList; }},
              {QStringLiteral("question"), QStringLiteral("اختبر نفسك"), [] { return new PersonnageTestScreen; }},
              {QStringLiteral("clock"), QStringLiteral("قائمة المراجعة"), [] { return new RevisionPersonnages; }},
          },
          this))
{
    setRightToLeft(true);
    setTitle(QStringLiteral("شخصيات التاريخ"));
    setBody(m_menu);
}
