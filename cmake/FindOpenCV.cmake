# SPDX-License-Identifier: GPL-3.0-or-later
# OpenCV's modules as Debian ships them one package each (libopencv-imgproc-dev and so on).
# OpenCV's own configuration file comes only with libopencv-dev, which pulls in every module
# down to the 3D viewer; where it is installed it is used, otherwise the modules asked for are
# found one by one and given the target names it would give them (opencv_core, ...).
find_package(OpenCV CONFIG QUIET COMPONENTS ${OpenCV_FIND_COMPONENTS})
if(OpenCV_FOUND)
    return()
endif()

include(FindPackageHandleStandardArgs)
find_path(OpenCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4)
set(OpenCV_INCLUDE_DIRS ${OpenCV_INCLUDE_DIR})
set(OpenCV_LIBS)
set(missing)
foreach(module IN LISTS OpenCV_FIND_COMPONENTS)
    find_library(OpenCV_${module}_LIBRARY opencv_${module})
    if(OpenCV_${module}_LIBRARY AND OpenCV_INCLUDE_DIR)
        set(OpenCV_${module}_FOUND TRUE)
        list(APPEND OpenCV_LIBS opencv_${module})
        if(NOT TARGET opencv_${module})
            add_library(opencv_${module} UNKNOWN IMPORTED)
            set_target_properties(opencv_${module} PROPERTIES
                IMPORTED_LOCATION "${OpenCV_${module}_LIBRARY}"
                INTERFACE_INCLUDE_DIRECTORIES "${OpenCV_INCLUDE_DIR}")
        endif()
    endif()
endforeach()
find_package_handle_standard_args(OpenCV REQUIRED_VARS OpenCV_INCLUDE_DIR HANDLE_COMPONENTS)
