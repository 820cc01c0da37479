#pragma once
// A file picker for screen tests: answers each pick with the files the test
// set for that kind (pictures, or PDF files). Put it in place with
// toolkit::ScopedFilePicker.
#include "toolkit/file_picker.h"

#include <QStringList>

namespace testing_support {

class FakeFilePicker : public toolkit::FilePicker {
public:
    QStringList pictures;
    QStringList pdfs;
    QCoro::Task<std::optional<QStringList>> pickFiles(QWidget*, toolkit::FileKind kind) override
    {
        co_return kind == toolkit::FileKind::Pdfs ? pdfs : pictures;
    }
};

} // namespace testing_support
