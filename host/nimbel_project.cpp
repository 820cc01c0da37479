/*
 * Derives the engine's file paths from one data folder, without checking them.
 */
#include "nimbel_project.h"

NimbelProject::NimbelProject(const std::wstring& data_folder)
    : assets_path_(data_folder + L"\\nimbel_assets"),
      icu_data_path_(data_folder + L"\\icudtl.dat"),
      app_library_path_(data_folder + L"\\app.so")
{
}
