#pragma once

#include <optional>

#include "base/result.h"

namespace tessaron {

/// The places that decide where the data folder is.
struct InstallPlaces {
    std::optional<Path> executable;
    std::optional<Path> roaming_data;
    std::optional<Path> local_data;

    static InstallPlaces of_this_process();
};

/// `config` beside the executable for a portable installation, else the per-user folder. A folder that is not in use
/// yet first receives the files of an older one. Both programs choose by this function, and so meet in one folder.
Path choose_data_dir(const InstallPlaces& places = InstallPlaces::of_this_process());

/// Whether the executable's name says "portable".
bool is_portable_install(const InstallPlaces& places = InstallPlaces::of_this_process());

/// Whether `folder` is the `config` beside the executable.
bool is_in_portable_config_dir(const Path& folder, const InstallPlaces& places = InstallPlaces::of_this_process());

}  // namespace tessaron
