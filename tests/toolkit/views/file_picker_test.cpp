// Several pictures or PDF files chosen through the file selector plug-in, and
// the language of the file dialogs.
#include "file_dialog_choice.h"
#include "utils/plugin_image_picker.h"
#include "utils/session.h"
#include "utils/utils.h"

#include "cloud/core/wait.h"
#include "toolkit/navigator.h"
#include "toolkit/file_dialogs.h"

#include <file_selector/file_selector_service.h>
#include <nimbel/services.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// Tries the installation before and after the service is published, then picks files through it.
// blockingWait() holds the test while a handler on dialogOpened records the dialog's settings and
// answers it as a user would.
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
    // The registry receives the address of a local object, so the entry is replaced by null at the
    // end of the test, before service goes out of scope.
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
        // The handler writes to filter and mode, which are locals of this pass, so it is
        // disconnected before they go out of scope.
        const auto connection = QObject::connect(
            &service, &FileSelectorService::dialogOpened, [&filter, &mode, paths, choose](QFileDialog* dialog) {
                filter = dialog->nameFilters().join(";;");
                mode = dialog->fileMode();
                // The answer waits for the event loop, so that the other dialogOpened handler,
                // connected later, has set the folder before the relative names are entered. With
                // dialog as the context, the timer's call is dropped if the dialog is destroyed
                // first.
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
        // The handler that sets the folder was connected without keeping its handle, so all
        // receivers of the signal are disconnected. Otherwise it would still run in the next case.
        QObject::disconnect(&service, &FileSelectorService::dialogOpened, nullptr, nullptr);
        EXPECT_EQ(filter, c.filter);
        EXPECT_EQ(mode, QFileDialog::ExistingFiles);
        if (c.choose) {
            ASSERT_TRUE(picked.has_value());
            EXPECT_EQ(*picked, paths);
        } else {
            }
    }
    // The picker and the registry are reached from the whole program, so both are reset for tests
    // that run later in the same process.
    toolkit::setFilePicker(nullptr);
    nimbel::ServiceRegistry::instance().publish(QString::fromLatin1(FileSelectorService::kServiceName), nullptr);
}

// File dialogs speak the language of the page they open over, with the
// translations Qt ships for it.
TEST(FilePicker, DialogsTakeTheLanguageOfThePage)
{
    toolkit::watchFileDialogs(&pageLanguage);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* nav = new toolkit::Navigator(&window);
    layout->addWidget(nav);
    window.resize(900, 700);
    window.show();

    // The page's direction outranks the country: FR gives French on a left-to-right page and
    // Arabic on a right-to-left one. The last row repeats the first, so a dialog must also turn
    // back to French after Arabic ones.
    const struct {
        const char* country;
        bool rightToLeftPage;
        QLocale::Language language;
    } cases[] = {
        {"FR", false, QLocale::French},
        {"DZ", false, QLocale::Arabic},
        {"MA", false, QLocale::Arabic},
        {"FR", true, QLocale::Arabic}, // an Arabic page of a French user
        {"FR", false, QLocale::French},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.country) + (c.rightToLeftPage ? " right to left" : ""));
        session().setCountry(QString::fromLatin1(c.country));
        auto* page = new QWidget;
        page->setLayoutDirection(c.rightToLeftPage ? Qt::RightToLeft : Qt::LeftToRight);
        nav->push(page);
        QCoreApplication::processEvents();

        // A file dialog over the window, as the file selector plug-in opens it.
        auto* dialog = new QFileDialog(&window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Qt's own dialog is needed here: a native one has no QDialogButtonBox child to search and
        // does not take its texts from Qt's translations.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        dialog->setWindowModality(Qt::WindowModal);
        // open() returns at once, unlike exec(), so the test can go on to inspect the dialog while
        // it is showing.
        dialog->open();
        // The texts change with the language change that the dialog's showing caused.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // The text stays empty if the box or its Open button is not found. Both branches below
        // then fail, since an empty string is not "Ouvrir" and std::any_of over no characters is
        // false.
        QString openText;
        if (auto* box = dialog->findChild<QDialogButtonBox*>())
            if (QPushButton* open = box->button(QDialogButtonBox::Open))
                openText = open->text();
        // The direction and the text are copied out before reject(), because the dialog deletes
        // itself on closing and must not be used afterwards.
        const bool rightToLeft = dialog->isRightToLeft();
        dialog->reject();
        QCoreApplication::processEvents();
        EXPECT_EQ(rightToLeft, c.language == QLocale::Arabic);
        if (c.language == QLocale::French) {
            EXPECT_EQ(openText, QStringLiteral("Ouvrir"));
        } else {
            // Arabic is recognised by at least one character from U+0600 to U+06FF, so the check
            // does not depend on the exact wording of the translation.
            EXPECT_NE(openText, QStringLiteral("Open"));
            EXPECT_TRUE(std::any_of(openText.begin(), openText.end(),
                                    [](QChar ch) { return ch.unicode() >= 0x0600 && ch.unicode() <= 0x06FF; }))
                << openText.toStdString();
        }
        EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight) << "the program keeps its own direction";
        nav->pop();
    }
    // The session's country and the installed translations outlast this test, so they are put back
    // for the ones that follow.
    session().setCountry({});
    toolkit::useQtTranslations(QLocale::English);
}
