// One video or one PDF file chosen through the file selector plug-in.
#include "file_dialog_choice.h"
#include "utils/plugin_image_picker.h"

#include "cloud/core/wait.h"

#include <file_selector/file_selector_service.h>
#include <nimbel/services.h>

#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

TEST(CourseFileChoice, OneFileOfEachKindThroughThePlugin)
{
    QTemporaryDir dir;
    // Both files must really exist, because the dialog is expected to be in ExistingFile mode.
    for (const char* name : {"intro.mp4", "cours.pdf"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    FileSelectorService service;
    // The registry is given the address of a local object, so the entry has to be withdrawn before
    // the test ends.
    nimbel::ServiceRegistry::instance().publish(QString::fromLatin1(FileSelectorService::kServiceName), &service);
    ASSERT_TRUE(installPluginFilePicker());

    const struct {
        const char* name;
        toolkit::SingleFileKind kind;
        const char* choose; // nullptr: cancelled
        QString filter;
    } cases[] = {
        {"a video", toolkit::SingleFileKind::Video, "intro.mp4", FileSelectorService::videoFilter()},
        {"a PDF file", toolkit::SingleFileKind::Pdf, "cours.pdf", FileSelectorService::pdfFilter()},
        {"video cancelled", toolkit::SingleFileKind::Video, nullptr, FileSelectorService::videoFilter()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString filter;
        // Starts with a mode other than the expected one, so the check below fails if no dialog
        // was opened.
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        const char* choose = c.choose;
        const auto connection = QObject::connect(
            &service, &FileSelectorService::dialogOpened, [&filter, &mode, &dir, choose](QFileDialog* dialog) {
                // Joined with ";;", Qt's separator between name filters, to match the form of the
                // expected string.
                filter = dialog->nameFilters().join(";;");
                mode = dialog->fileMode();
                dialog->setDirectory(dir.path());
                // Answers from the event loop, after this handler has returned, instead of from
                // inside the signal. With the dialog as context the answer is dropped if the
                // dialog is already gone.
                QTimer::singleShot(0, dialog, [dialog, choose] {
                    if (!choose) {
                        dialog->reject();
                        return;
                    }
                    testing_support::acceptChoice(dialog, QString::fromLatin1(choose));
                });
            });
        const std::optional<QString> picked = cloud::blockingWait(toolkit::filePicker().pickFile(nullptr, c.kind));
        // The handler holds references to this round's filter and mode, so it must not stay
        // connected for the next round.
        QObject::disconnect(connection);
        EXPECT_EQ(filter, c.filter);
        EXPECT_EQ(mode, QFileDialog::ExistingFile);
        if (c.choose) {
            EXPECT_EQ(picked, dir.filePath(QString::fromLatin1(c.choose)));
        } else {
            // Cancelling gives no value at all, which differs from an empty path.
            EXPECT_FALSE(picked.has_value());
        }
    }
    // Undoes the set-up in reverse, the picker first and then the service behind it, so later
    // tests find neither.
    toolkit::setFilePicker(nullptr);
    nimbel::ServiceRegistry::instance().publish(QString::fromLatin1(FileSelectorService::kServiceName), nullptr);
}
