#pragma once
// Screenshot tests on a project loaded by the back office from a JSON fixture:
// the fixture's @STORAGE@ stands for the project's file-store folder as a file
// address. Pictures are written only when VELNOR_SHOTS_DIR names a folder.
#include "app_fixture.h"
#include "fake_file_picker.h"
#include "screenshot_fixture.h"
#include "test_paths.h"
#include "wait_for.h"

#include "cloud/app.h"
#include "resources/session_data.h"
#include "screens/feed/edition_post_screen.h"
#include "toolkit/dialogs.h"
#include "toolkit/file_picker.h"
#include "toolkit/image_loader.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrl>

#include <utility>
#include <vector>

namespace testing_support {

class ImportedProjectFixture : public ScreenshotFixture<AppFixture> {
protected:
    void SetUp() override
    {
        ScreenshotFixture::SetUp();
        toolkit::ImageLoader::instance().addAllowedRoot(QDir(project.dir()).absolutePath());
    }

    // Loads the fixture at `relativePath` (beside the test program) into the
    // project, its @STORAGE@ and the `more` placeholders replaced.
    void loadProject(const char* relativePath, const std::vector<std::pair<QByteArray, QByteArray>>& more = {})
    {
        QFile fixture(velnor::test::besideProgram(relativePath));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
        QByteArray json = fixture.readAll();
        json.replace("@STORAGE@", QUrl::fromLocalFile(project.path(QStringLiteral("storage"))).toString().toUtf8());
        for (const auto& [placeholder, value] : more)
            json.replace(placeholder, value);
        project.load(json);
    }

    // Writes the files the user picks in the composers into the scratch
    // folder: pick0.png and pick1.png, then pick.pdf.
    void writePicks(const QByteArray& picture0, const QByteArray& picture1, const QByteArray& pdfFile)
    {
        const QByteArray pictures[] = {picture0, picture1};
        for (int i = 0; i < 2; ++i) {
            QFile f(scratch.filePath(QStringLiteral("pick%1.png").arg(i)));
            f.open(QIODevice::WriteOnly);
            f.write(pictures[i]);
        }
        QFile pdf(scratch.filePath(QStringLiteral("pick.pdf")));
        pdf.open(QIODevice::WriteOnly);
        pdf.write(pdfFile);
    }
    // Publishes `text` with the two pictures and the PDF writePicks() wrote
    // from the open `composer`, then closes its success dialog and the
    // composer; the pictures `filledShot` and `publishedShot` on the way.
    void publishWithPicks(EditionPostScreen* composer, const QString& text, const QString& filledShot,
                          const QString& publishedShot)
    {
        picker.pictures = {scratch.filePath(QStringLiteral("pick0.png")), scratch.filePath(QStringLiteral("pick1.png"))};
        picker.pdfs = {scratch.filePath(QStringLiteral("pick.pdf"))};
        composer->pickImages();
        composer->pickPDFs();
        composer->textField()->setPlainText(text);
        save(filledShot);
        QSignalSpy published(composer, &EditionPostScreen::publishFinished);
        composer->publishButton()->click();
        ASSERT_TRUE(WaitFor([&] { return published.count() == 1; }, 15000));
        ASSERT_TRUE(published.first().first().toBool());
        save(publishedShot);
        if (QAbstractButton* ok = toolkit::dialogButton(composer, QStringLiteral("OK")))
            ok->click();
        settle();
        nav->pop();
        settle();
    }

    // Signs in as one of the fixture's accounts and reads its profile values.
    QString signInAs(const QString& email)
    {
        const auto cred = cloud::blockingWait(cloud::auth()->signInWithEmailAndPassword(email, QStringLiteral("secret1")));
        cloud::blockingWait(fetchUserDATA());
        return cred.user.uid;
    }

    // The window's picture as `name`.png, once the pages have settled.
    void save(const QString& name)
    {
        settle(6);
        ProcessEventsFor(400);
        settle(3);
        grabInto(window.get(), name);
    }

    FakeFilePicker picker;
    toolkit::ScopedFilePicker scoped{&picker};
};

} // namespace testing_support
