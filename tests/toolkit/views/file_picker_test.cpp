// Several pictures or PDF files chosen through the file selector plug-in.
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

TEST(FilePicker, SeveralFilesOfOneKindThroughThePlugin)
{
    EXPECT_FALSE(installPluginFilePicker()) << "the toolkit's dialog stays without the plug-in";

    QTemporaryDir dir;
    QStringList paths;
    for (const char* name : {"a.pdf", "b.pdf"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
        paths << file.fileName();
    }

    FileSelectorService service;
    nimbel::ServiceRegistry::instance().publish(QString::fromLatin1(FileSelectorService::kServiceName), &service);
    ASSERT_TRUE(installPluginFilePicker());

    const struct {
        const char* name;
        toolkit::FileKind kind;
        bool choose;
        QString filter;
    } cases[] = {
        {"two PDF files", toolkit::FileKind::Pdfs, true, FileSelectorService::pdfFilter()},
        {"pictures cancelled", toolkit::FileKind::Pictures, false, FileSelectorService::pictureFilter()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString filter;
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        const bool choose = c.choose;
        const auto connection = QObject::connect(
            &service, &FileSelectorService::dialogOpened, [&filter, &mode, paths, choose](QFileDialog* dialog) {
                filter = dialog->nameFilters().join(";;");
                mode = dialog->fileMode();
                QTimer::singleShot(0, dialog, [dialog, paths, choose] {
                    if (!choose) {
                        dialog->reject();
                        return;
                    }
                    testing_support::acceptChoice(dialog, QStringLiteral("\"a.pdf\" \"b.pdf\""));
                });
            });
        if (c.choose) {
            // The dialog opens in the files' folder.
            QObject::connect(&service, &FileSelectorService::dialogOpened,
                             [&dir](QFileDialog* dialog) { dialog->setDirectory(dir.path()); });
        }
        const std::optional<QStringList> picked =
            cloud::blockingWait(toolkit::filePicker().pickFiles(nullptr, c.kind));
        QObject::disconnect(connection);
        QObject::disconnect(&service, &FileSelectorService::dialogOpened, nullptr, nullptr);
        EXPECT_EQ(filter, c.filter);
        EXPECT_EQ(mode, QFileDialog::ExistingFiles);
        if (c.choose) {
            ASSERT_TRUE(picked.has_value());
            EXPECT_EQ(*picked, paths);
        } else {
            EXPECT_FALSE(picked.has_value());
        }
    }
    toolkit::setFilePicker(nullptr);
    nimbel::ServiceRegistry::instance().publish(QString::fromLatin1(FileSelectorService::kServiceName), nullptr);
}
