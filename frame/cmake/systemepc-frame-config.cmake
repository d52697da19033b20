# The frame as a CMake package: find_package(systemepc-frame) in a driver's
# project gives systemepc_add_driver(), systemepc_layer(),
# systemepc_add_driver_test(), systemepc_install_driver(),
# systemepc_add_probe() and systemepc_add_tracer(). The same file is found in
# a checkout (its frame/ folder as a prefix), in an install
# (<prefix>/share/systemepc-frame) and in a copy kept in a project (frame/).
# The frame is source compiled for the build's target with the build's own
# toolchain: find it with NO_CMAKE_FIND_ROOT_PATH under a cross toolchain.
include(${CMAKE_CURRENT_LIST_DIR}/systemepc_frame.cmake)
set(systemepc-frame_ROOT_DIR ${SYSTEMEPC_FRAME_ROOT})
