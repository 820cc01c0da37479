/*
 * Finds native libraries by bare name and looks up functions in them, and separately sets up Qt's
 * global shared OpenGL context. resolve() gets a file from path(), which takes its folder from
 * directory(), and keeps each library that loaded in a table for later lookups.
 */
#include "nimbel/modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLibrary>
#include <QOpenGLContext>

#include <memory>

#if defined(Q_OS_UNIX)
#include <dlfcn.h>
#endif

// The namespace macros make these declarations match a Qt built inside a namespace of its own.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace nimbel {
namespace {

QString& overrideFolder()
{
    static QString folder;
    return folder;
}

QHash<QString, std::shared_ptr<QLibrary>>& loaded()
{
    static QHash<QString, std::shared_ptr<QLibrary>> table;
    return table;
}

QString engineFolder()
{
#if defined(Q_OS_UNIX)
    // dladdr names the binary that contains this code, which may lie in another folder than the
    // program.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&Modules::directory), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
#endif
    return QCoreApplication::applicationDirPath();
}

} // namespace

QString Modules::directory()
{
    // An empty override means none, so setDirectory("") brings back the engine's folder.
    return overrideFolder().isEmpty() ? engineFolder() : overrideFolder();
}

void Modules::setDirectory(const QString& folder)
{
    overrideFolder() = folder;
}

QString Modules::path(const QString& name)
{
#if defined(Q_OS_WIN)
    const QString file = name + QStringLiteral(".dll");
#else
    const QString file = QStringLiteral("lib") + name + QStringLiteral(".so");
#endif
    return QDir(directory()).absoluteFilePath(file);
}

bool Modules::isLoaded(const QString& name)
{
    return loaded().contains(name);
}

QFunctionPointer Modules::resolve(const QString& name, const char* symbol, QString* error)
{
    // The key is the name, not the path: a folder set later does not affect a library already in
    // the table. A failed load is not stored, so the next call tries again.
    auto it = loaded().find(name);
    if (it == loaded().end()) {
        auto library = std::make_shared<QLibrary>(path(name));
        if (!library->load()) {
            if (error)
                *error = library->errorString();
            return nullptr;
        }
        it = loaded().insert(name, std::move(library));
    }
    QFunctionPointer entry = (*it)->resolve(symbol);
    if (!entry && error)
        *error = (*it)->errorString();
    return entry;
}

void Modules::prepareSharedGlContext()
{
    // Does nothing on a repeated call, or before a QGuiApplication exists.
    if (qt_gl_global_share_context() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // Kept even when it cannot be made (a display without GL): the web engine
    // then draws without GL instead of waiting for a context that never comes.
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->create();
    qt_gl_set_global_share_context(context);
}

} // namespace nimbel
