#pragma once
#include <filesystem>

namespace talvor {

// The folder that holds the running executable; empty when the executable's
// path or its parent cannot be determined.
std::filesystem::path app_exe_folder();

}  // namespace talvor
