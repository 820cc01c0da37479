/*
 * Connects the toolkit's picture and file choosers to the file selector service of a plug-in. The
 * install functions put a picker in force only if the service is registered at that moment; the
 * pickers then look it up again for each choice, so a service that has gone by then gives no
 * result. An empty path or list from the service is turned into nullopt, which leaves callers a
 * single "nothing chosen" case.
 */
#include "utils/plugin_image_picker.h"

#include <file_selector/file_selector_service.h>
#include <nimbel/services.h>

#include <QPointer>

namespace {

FileSelectorService* fileSelector()
{
    return nimbel::ServiceRegistry::instance().find<FileSelectorService>(
        QString::fromLatin1(FileSelectorService::kServiceName));
}

} // namespace

QCoro::Task<std::optional<QString>> PluginImagePicker::pickImageFile(QWidget* parent)
{
    QPointer<FileSelectorService> service = fileSelector();
    if (!service)
        co_return std::nullopt;
    const QString path = co_await service->pickPicture(parent);
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

bool installPluginImagePicker()
{
    // Static because the toolkit receives its address, which must stay valid after this function
    // returns.
    static PluginImagePicker picker;
    if (!fileSelector())
        return false;
    toolkit::setImagePicker(&picker);
    return true;
}

QCoro::Task<std::optional<QStringList>> PluginFilePicker::pickFiles(QWidget* parent, toolkit::FileKind kind)
{
    QPointer<FileSelectorService> service = fileSelector();
    if (!service)
        co_return std::nullopt;
    QStringList paths;
    // Any kind other than Pdfs asks for pictures, so a new FileKind would need its own branch
    // here.
    if (kind == toolkit::FileKind::Pdfs)
        paths = co_await service->pickPdfs(parent);
    else
        paths = co_await service->pickPictures(parent);
    if (paths.isEmpty())
        co_return std::nullopt;
    co_return paths;
}

QCoro::Task<std::optional<QString>> PluginFilePicker::pickFile(QWidget* parent, toolkit::SingleFileKind kind)
{
    QPointer<FileSelectorService> service = fileSelector();
    if (!service)
        co_return std::nullopt;
    QCoro::Task<QString> choosing =
        kind == toolkit::SingleFileKind::Pdf ? service->pickPdf(parent) : service->pickVideo(parent);
    const QString path = co_await std::move(choosing);
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

bool installPluginFilePicker()
{
    static PluginFilePicker picker;
    if (!fileSelector())
        return false;
    toolkit::setFilePicker(&picker);
    return true;
}
