#pragma once
// The composer of the Algerian edition, opened from the feed's posting prompt:
// the shared form with a subject list. Publishing puts the pictures (as JPEG,
// each at most kMaxPostPictureBytes before compression) and PDF files in the file store and writes the post with the author's photo, first
// copied to the CDN when it is one of the file store's own download addresses
// (any other address stays as it is).
//
// The publishing state comes first, so a second click publishes nothing; a
// text of white space only gets the "خطأ" dialog. A failed upload or write
// ends the publication with the failure's text; the form keeps what the user
// entered.
#include "screens/feed/edition_post_screen.h"
#include "toolkit/image_loader.h"

#include <QCoro/QCoroTask>

class QComboBox;

class PostScreen : public EditionPostScreen {
    Q_OBJECT
public:
    PostScreen(QString uid, QString username, QString userType, QString speciality, QString photoUrl,
               QWidget* parent = nullptr);

    QComboBox* subjectBox() const { return m_subject; }
    QString selectedSubject() const;
    static QStringList subjects();

    void publish() override;

    // The largest picture file a post takes (the size cap of pictures the
    // program fetches); a larger one is refused before anything is uploaded,
    // with tooLargeText naming it.
    static constexpr qint64 kMaxPostPictureBytes = toolkit::kDefaultMaxPictureBytes;
    static QString tooLargeText(const QString& picture);

private:
    friend struct DzPublication;
    QString m_speciality;
    QComboBox* m_subject;
};
