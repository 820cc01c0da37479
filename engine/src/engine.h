#pragma once
// The engine behind the C interface: it holds the loaded application library,
// the view (a QWidget handed out as a child window), the plug-in registrars and
// the services they published, and draws frames for the next-frame callback.
#include "nimbel/app_entry.h"
#include "nimbel/nimbel_windows.h"
#include "nimbel/registrar.h"

#include <QLibrary>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>

namespace nimbel::detail {

struct Project {
    QString assets_path;
    QString icu_data_path;
    QString app_library_path;
    QString entry_point;       // empty: the default symbol
    QStringList arguments;
};

class Engine : public QObject {
    Q_OBJECT
public:
    // Null when the application library cannot be loaded or lacks the entry point.
    static std::unique_ptr<Engine> create(const Project& project);
    ~Engine() override;

    const Project& project() const { return project_; }

    // Creates the view and queues the start of the application in it.
    QWidget* createView(int physical_width, int physical_height);
    QWidget* view() const { return view_; }
    HWND viewHandle() const { return view_handle_; }

    PluginRegistrar* registrar(const QString& plugin_name);
    void setNextFrameCallback(NimbelDesktopVoidCallback callback, void* user_data);
    void scheduleFrame();
    void reloadSystemFonts();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Engine(Project project, NimbelAppEntryFunction entry);
    void startApplication();
    void drawFrame();
    void frameDrawn();

    Project project_;
    NimbelAppEntryFunction entry_;
    AppContext context_;
    QPointer<QWidget> view_;
    HWND view_handle_ = nullptr;
    QObject* services_owner_;
    std::map<QString, std::unique_ptr<PluginRegistrar>> registrars_;
    NimbelDesktopVoidCallback frame_callback_ = nullptr;
    void* frame_user_data_ = nullptr;
    bool started_ = false;
    bool frame_pending_ = false;
    bool awaiting_paint_ = false;
};

} // namespace nimbel::detail
