#pragma once
// Choosing one picture file. The default asks with a file dialog; the file
// selector plug-in, or a test, can serve the choice instead.
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class QWidget;

namespace toolkit {

class ImagePicker {
public:
    virtual ~ImagePicker() = default;
    // The chosen file's path, or nullopt when the user cancelled. `parent` is the
    // window the question belongs to (may be null).
    virtual QCoro::Task<std::optional<QString>> pickImageFile(QWidget* parent) = 0;
};

// The picker in force.
ImagePicker& imagePicker();
// Puts `picker` in force (not owned); nullptr restores the file dialog.
void setImagePicker(ImagePicker* picker);

// Installs a picker for the lifetime of the guard.
class ScopedImagePicker {
public:
    explicit ScopedImagePicker(ImagePicker* picker) { setImagePicker(picker); }
    ~ScopedImagePicker() { setImagePicker(nullptr); }
    ScopedImagePicker(const ScopedImagePicker&) = delete;
    ScopedImagePicker& operator=(const ScopedImagePicker&) = delete;
};

} // namespace toolkit
