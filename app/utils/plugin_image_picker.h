#pragma once
// Picture choice through the file selector plug-in: when the plug-in has
// published its service, pickImage() asks it; otherwise the toolkit's own file
// dialog stays in force.
#include "toolkit/file_picker.h"
#include "toolkit/image_picker.h"

class PluginImagePicker : public toolkit::ImagePicker {
public:
    // The chosen file through the plug-in's service; nothing when the user
    // cancels or the service has gone away.
    QCoro::Task<std::optional<QString>> pickImageFile(QWidget* parent) override;
};

// Puts the plug-in's picker in force when its service is registered; returns
// whether it did.
bool installPluginImagePicker();

// Choice of several pictures or PDF files through the same plug-in.
class PluginFilePicker : public toolkit::FilePicker {
public:
    // The chosen files through the plug-in's service; nothing when the user
    // cancels or the service has gone away.
    QCoro::Task<std::optional<QStringList>> pickFiles(QWidget* parent, toolkit::FileKind kind) override;
    // One video or PDF file through the plug-in's service.
    QCoro::Task<std::optional<QString>> pickFile(QWidget* parent, toolkit::SingleFileKind kind) override;
};

// Puts the plug-in's file picker in force when its service is registered;
// returns whether it did.
bool installPluginFilePicker();
