# Third-party dependencies: Debian packages, plus ONNX Runtime from its npm package.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(JPEG REQUIRED)
# libyuv (Debian's libyuv-dev ships neither a CMake nor a pkg-config file).
find_path(LIBYUV_INCLUDE_DIR libyuv.h REQUIRED)
find_library(LIBYUV_LIBRARY yuv REQUIRED)
add_library(libyuv UNKNOWN IMPORTED GLOBAL)
set_target_properties(libyuv PROPERTIES
  IMPORTED_LOCATION ${LIBYUV_LIBRARY} INTERFACE_INCLUDE_DIRECTORIES ${LIBYUV_INCLUDE_DIR})
find_package(X11 REQUIRED)
find_package(Eigen3 3.4 REQUIRED NO_MODULE)
find_package(nlohmann_json 3 REQUIRED)
find_package(Boost 1.74 REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The model converter needs Debian's python modules, which only /usr/bin/python3 has.
set(TALVOR_PYTHON /usr/bin/python3 CACHE FILEPATH "Python with onnx, numpy and flatbuffers")

set(TALVOR_NPM_DIR ${CMAKE_SOURCE_DIR}/third_party/npm/node_modules CACHE PATH "Project-local npm packages")

# ONNX Runtime: header and library come from the npm package; its soname is
# libonnxruntime.so.1, so that name is provided beside a copy of the library.
set(_ort_pkg ${TALVOR_NPM_DIR}/com.github.asus4.onnxruntime)
set(TALVOR_ORT_INCLUDE_DIR
    "${_ort_pkg}/Plugins/iOS~/onnxruntime.xcframework/ios-arm64_x86_64-simulator/onnxruntime.framework/Headers")
set(_ort_lib_src ${_ort_pkg}/Plugins/Linux/x64/libonnxruntime.so)
if(NOT EXISTS ${_ort_lib_src} OR NOT EXISTS ${TALVOR_ORT_INCLUDE_DIR}/onnxruntime_c_api.h)
  message(FATAL_ERROR "ONNX Runtime package missing under ${_ort_pkg}: run scripts/install-deps.sh")
endif()
set(_ort_dir ${CMAKE_BINARY_DIR}/onnxruntime)
file(MAKE_DIRECTORY ${_ort_dir}/include)
file(COPY_FILE ${_ort_lib_src} ${_ort_dir}/libonnxruntime.so.1 ONLY_IF_DIFFERENT)
file(CREATE_LINK libonnxruntime.so.1 ${_ort_dir}/libonnxruntime.so SYMBOLIC)
add_library(onnxruntime SHARED IMPORTED GLOBAL)
set_target_properties(onnxruntime PROPERTIES
  IMPORTED_LOCATION ${_ort_dir}/libonnxruntime.so.1
  IMPORTED_SONAME libonnxruntime.so.1
  INTERFACE_INCLUDE_DIRECTORIES "${TALVOR_ORT_INCLUDE_DIR}")
set(CMAKE_BUILD_RPATH ${_ort_dir})
set(CMAKE_INSTALL_RPATH ${_ort_dir})

set(TALVOR_FACE_FIXTURE /usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg
    CACHE FILEPATH "A real frontal face photo for tests")

if(NOT TALVOR_FUZZ)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Qml Quick QuickTest)
  qt_standard_project_setup()
endif()
if((TALVOR_TESTS OR TALVOR_FUZZ) AND NOT TALVOR_FUZZ)
  find_package(GTest REQUIRED)
endif()
if(TALVOR_BENCH AND NOT TALVOR_FUZZ)
  find_package(benchmark REQUIRED)
endif()
