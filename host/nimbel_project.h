#pragma once
// What the engine runs: the assets folder, the ICU data file and the application
// library of a data folder, the entry point (empty: the default one) and the
// arguments for the application.
#include <string>
#include <vector>

class NimbelProject {
public:
    explicit NimbelProject(const std::wstring& data_folder);

    const std::wstring& assets_path() const { return assets_path_; }
    const std::wstring& icu_data_path() const { return icu_data_path_; }
    const std::wstring& app_library_path() const { return app_library_path_; }
    const std::string& entry_point() const { return entry_point_; }

    void set_arguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
    const std::vector<std::string>& arguments() const { return arguments_; }

private:
    std::wstring assets_path_;
    std::wstring icu_data_path_;
    std::wstring app_library_path_;
    std::string entry_point_;
    std::vector<std::string> arguments_;
};
