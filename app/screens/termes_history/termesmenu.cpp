/*
 * Fills the page body with a menu whose entries hold functions creating their screens, so a screen
 * is built only when its function is called, and afresh on each call.
 */
#include "screens/termes_history/termesmenu.h"

#include "screens/revision/revision_menu.h"
#include "screens/termes_history/revision_termes.h"
#include "screens/termes_history/termes_list.h"
#include "screens/termes_history/test_screen.h"

// The revision list is moved on into the menu; the page keeps no copy.
Termesmenu::Termesmenu(QStringList revisionList, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_menu(new revision::RevisionMenu(
          std::move(revisionList),
          {
              {QStringLiteral("bubble"), QStringLiteral("قائمة المصطلحات"), [] { return new TermesList; }},
              {QStringLiteral("question"), QStringLiteral("اختبر نفسك"), [] { return new TestScreen; }},
              {QStringLiteral("clock"), QStringLiteral("قائمة المراجعة"), [] { return new RevisionTermes; }},
          },
          this))
{
    setRightToLeft(true);
    setTitle(QStringLiteral("مصطلحات التاريخ و الجغرافيا"));
    setBody(m_menu);
}
