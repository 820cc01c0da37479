/*
 * Defines two composers that differ only in what they hand to EditionPostScreen: a country code, a
 * set of texts and a closing flag. Neither constructor adds a widget or a connection, so a change
 * to the form or to publishing belongs in the base, and a change of wording belongs here.
 */
#include "screens/feed/post_screen_fr.h"
#include "screens/feed/post_screen_ma.h"

// Texts is filled by position, so the order of the strings must match its fields: two swapped
// strings still compile and show up in the wrong place. The %1 in the failed pictures text is a
// placeholder and has to survive a rewording.
PostScreenMA::PostScreenMA(QString uid, QString username, QString userType, qint64 year, QWidget* parent)
    : EditionPostScreen(QStringLiteral("MA"),
                        Texts{
                            QStringLiteral("انشاء منشور"),
                            QStringLiteral(".... نص المنشور "),
                            QStringLiteral("Please enter your post text"),
                            QStringLiteral("اضافة الصور"),
                            QStringLiteral("PDF اضافة ملفات"),
                            QStringLiteral("Publish"),
                            QStringLiteral("تم نشر المنشور"),
                            QStringLiteral("يمكنك الان رؤية منشورك في قسم المنتدى بعد تحديث الصفحة"),
                            QStringLiteral("تعذر رفع %1 من الصور"),
                            true,
                        },
                        std::move(uid), std::move(username), std::move(userType), year, parent)
{
    // The three strings were moved into the base, so the body must not read the parameters any
    // more.
    setObjectName(QStringLiteral("PostScreenMA"));
}

// Same order of texts as in the Moroccan set, but the closing flag is false here and true there.
PostScreenFR::PostScreenFR(QString uid, QString username, QString userType, qint64 year, QWidget* parent)
    : EditionPostScreen(QStringLiteral("FR"),
                        Texts{
                            QStringLiteral("Créer une publication"),
                            QStringLiteral("Texte de publication ... "),
                            QStringLiteral("Veuillez saisir le texte de votre publication"),
                            QStringLiteral("Ajouter des photos"),
                            QStringLiteral("Ajouter des PDF"),
                            QStringLiteral("Publier"),
                            QStringLiteral("Publication publié"),
                            QStringLiteral("Vous pouvez maintenant voir votre publication dans la section forum après "
                                           "avoir actualisé la page"),
                            QStringLiteral("Photos non publiées : %1"),
                            false,
                        },
                        std::move(uid), std::move(username), std::move(userType), year, parent)
{
    setObjectName(QStringLiteral("PostScreenFR"));
}
