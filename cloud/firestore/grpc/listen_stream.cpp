/*
 * Loads the stream module on first demand, resolves its entry point and makes each stream through
 * it. create() searches the folder that was set, or else the one this code was loaded from, and
 * caches the entry in the process-wide Module. The mutex guards that shared state in the static
 * methods here.
 */
#include "cloud/firestore/grpc/listen_stream.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <mutex>

#if defined(Q_OS_UNIX)
#include <dlfcn.h>
#endif

namespace cloud::rest {
namespace {

struct Module {
    std::mutex mutex;
    QString folder;                   // set by tests; else the cloud library's
    std::unique_ptr<QLibrary> library; // once loaded, for the life of the process
    OpenListenStream open = nullptr;
};

Module& module()
{
    static Module m;
    return m;
}

QString cloudFolder()
{
#if defined(Q_OS_UNIX)
    Dl_info info{};
    // Asks the dynamic linker which file holds modulePath(), which gives the folder of the library
    // this code is linked into, even when the program lives elsewhere.
    if (::dladdr(reinterpret_cast<void*>(&ListenStream::modulePath), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
#endif
    return QCoreApplication::applicationDirPath();
}

QString pathIn(const QString& folder)
{
#if defined(Q_OS_WIN)
    return QDir(folder).absoluteFilePath(QStringLiteral("velnor_listen_stream.dll"));
#else
    return QDir(folder).absoluteFilePath(QStringLiteral("libvelnor_listen_stream.so"));
#endif
}

} // namespace

QString ListenStream::modulePath()
{
    Module& m = module();
    const std::lock_guard lock(m.mutex);
    return pathIn(m.folder.isEmpty() ? cloudFolder() : m.folder);
}

bool ListenStream::moduleLoaded()
{
    Module& m = module();
    const std::lock_guard lock(m.mutex);
    return m.open != nullptr;
}

void ListenStream::setModuleFolder(const QString& folder)
{
    // Matters to create() only until a load succeeds; from then on the cached entry is used and
    // the folder is not consulted.
    Module& m = module();
    const std::lock_guard lock(m.mutex);
    m.folder = folder;
}

std::shared_ptr<ListenStream> ListenStream::create(ListenStreamOptions options, GiveUp onGiveUp, QString* error)
{
    Module& m = module();
    OpenListenStream open = nullptr;
    {
        // Held across the load, so two threads opening their first stream cannot both load the
        // module.
        const std::lock_guard lock(m.mutex);
        if (!m.open) {
            // A module that cannot be loaded is tried again by the next store.
            auto library = std::make_unique<QLibrary>(pathIn(m.folder.isEmpty() ? cloudFolder() : m.folder));
            if (!library->load()) {
                if (error)
                    *error = library->errorString();
                return nullptr;
            }
            auto entry = reinterpret_cast<OpenListenStream>(library->resolve(kOpenListenStream));
            if (!entry) {
                if (error)
                    *error = library->errorString();
                return nullptr;
            }
            m.library = std::move(library);
            m.open = entry;
        }
        open = m.open;
    }
    std::shared_ptr<ListenStream> stream;
    // Called outside the lock. The pointers are to locals of this call, so the module has to take
    // over what it keeps before it returns.
    open(&stream, &options, &onGiveUp);
    return stream;
}

} // namespace cloud::rest
