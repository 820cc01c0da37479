#pragma once
// Choosing several files of one kind: pictures, or PDF files. The default asks
// with a file dialog; the file selector plug-in, or a test, can serve the
// choice instead (like ImagePicker for a single picture).
#include <QCoro/QCoroTask>
#include <QStringList>
#include <optional>

class QWidget;

namespace toolkit {

enum class FileKind { Pictures, Pdfs };
// One file of a kind: a video, or a PDF file.
enum class SingleFileKind { Video, Pdf };

class FilePicker {
public:
    virtual ~FilePicker() = default;
    // The chosen files' paths, or nullopt when the user cancelled. `parent` is
    // the window the question belongs to (may be null).
    virtual QCoro::Task<std::optional<QStringList>> pickFiles(QWidget* parent, FileKind kind) = 0;
    // One file's path, or nullopt when the user cancelled. By default the file dialog asks.
    virtual QCoro::Task<std::optional<QString>> pickFile(QWidget* parent, SingleFileKind kind);
};

// The name filter of the file dialog for a kind of files.
QString fileKindFilter(FileKind kind);
QString fileKindFilter(SingleFileKind kind);

// The picker in force.
FilePicker& filePicker();
// Puts `picker` in force (not owned); nullptr restores the file dialog.
void setFilePicker(FilePicker* picker);

// Installs a picker for the lifetime of the guard.
class ScopedFilePicker {
public:
    explicit ScopedFilePicker(FilePicker* picker) { setFilePicker(picker); }
    ~ScopedFilePicker() { setFilePicker(nullptr); }
    ScopedFilePicker(const ScopedFilePicker&) = delete;
    ScopedFilePicker& operator=(const ScopedFilePicker&) = delete;
};

} // namespace toolkit
